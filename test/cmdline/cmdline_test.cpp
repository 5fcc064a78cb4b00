/*
 * Feeds option text to the command-line parser and checks what ends up in its option list and in
 * the Cmdline_ settings. Text passes through three steps that are tested alone and together: the
 * check for unknown options, the matcher that stores arguments on the list, and the apply step
 * that turns them into settings; parse_cmdline runs them over two option files and the arguments.
 * List and settings are global, so a test that tries several texts calls cmdline_reset between
 * them, unless it means the texts to add up. Cases that may end the process run in a child, whose
 * output and exit status are then examined. Requests that write a file use the current folder, so
 * those tests first move into a temporary one.
 */
#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"
#include "globalincs/pstypes.h"
#include "sexp/sexp.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testutil::read_file;
using testutil::run_in_child;
using testutil::write_file;

namespace {

// Every test starts from the defaults, with HOME and the data root pointing at
// empty temporary folders, so no real options file is read.
class CmdlineTest : public ::testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the temporary HOME is already in force
    // when the parser is reset here.
    void SetUp() override
    {
        // A value inherited from the shell, or left by the test that sets this variable, must not
        // decide where the bundle file is looked for.
        unsetenv("CV2_DATA_ROOT");
        cmdline_reset();
        cmdline_set_data_root(data_root_.path().c_str());
    }
    // Runs before the members are destroyed: the options and the data root are dropped while the
    // temporary folders still exist, so the next test inherits neither matches nor a path into
    // this test's folder.
    void TearDown() override
    {
        cmdline_reset();
        cmdline_set_data_root(nullptr);
    }

    // The file a player would edit, below the temporary HOME. Tests use it with two names,
    // cmdline_cvo.cfg and cmdline.cfg.
    std::string user_file(const std::string &name) const { return home_.file("Library/MRV Zorevoze/data/" + name); }
    // The option file that lies in the data root. It is read before the user's file, so it gives
    // the weakest values.
    std::string bundle_file() const { return data_root_.file("data/cmdline_cvo.cfg"); }

    testutil::ScopedHome home_;
    testutil::TempDir data_root_;
};

// Runs the body in the given folder and returns to the old one.
class ScopedCwd {
public:
    // Keeps the old folder before changing to the new one, since the destructor needs it to get
    // back. A constructor has no result to check, and a test that went on in the wrong folder
    // would write its files there, so failure aborts.
    explicit ScopedCwd(const std::string &dir)
    {
        if (!getcwd(old_, sizeof(old_)) || chdir(dir.c_str()) != 0) {
            abort();
        }
    }
    // Tests put the object in an inner block, so the old folder is current again before results
    // are checked and before the temporary folder object is destroyed.
    ~ScopedCwd()
    {
        if (chdir(old_) != 0) {
            abort();
        }
    }

private:
    // A current folder whose path does not fit here makes getcwd return null, and the constructor
    // aborts.
    char old_[4096];
};

// Null means either that the option is not in the list or that no argument is stored; an option
// given without an argument has an empty string instead. The pointer is the option's own, not a
// copy, so read it before the next reset.
const char *args_of(const char *option)
{
    const cmdline_option *opt = cmdline_find_option(option);
    return opt ? opt->args : nullptr;
}

// The names of a "-mod" list, in order.
std::vector<std::string> mod_names()
{
    std::vector<std::string> names;
    // Cmdline_mod is a run of zero-terminated names ended by an empty one. For "alpha\0beta\0\0"
    // the steps are 6 and 5 characters, and the loop then stands on the final zero and stops. A
    // null pointer or an empty first name gives an empty result.
    for (const char *name = Cmdline_mod; name && *name; name += strlen(name) + 1) {
        names.push_back(name);
    }
    return names;
}

}  // namespace

// ---- the option list --------------------------------------------------------

TEST_F(CmdlineTest, OptionListHoldsTheKnownOptionsInOrder)
{
    // Only both ends of the list are spelled out; the count and two fixed positions below guard
    // the middle.
    const char *expected_first[] = {"-connect", "-gamename", "-password", "-allowabove", "-allowbelow"};
    const char *expected_last[] = {"-ktitpwlczdq", "-get_flags", "-output_sexps", "-output_scripting"};
    std::vector<std::string> texts;
    // The list is a ring whose head, cmdline_option_list, holds no option: the walk starts at its
    // next and ends on coming back to it. The head's text is null, which is why it must never be
    // compared as an option.
    for (const cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
        ASSERT_NE(opt->text, nullptr);
        // For the last option, next is the head, so this also checks the head's own back link.
        EXPECT_EQ(opt->next->previous, opt);
        // The stacks mark makes repeated arguments join with a comma instead of the last one
        // replacing the others. It belongs to -mod alone.
        EXPECT_EQ(opt->stacks, !strcmp(opt->text, "-mod") ? 1 : 0) << opt->text;
        EXPECT_EQ(opt->found, 0);
        EXPECT_EQ(opt->args, nullptr);
        texts.push_back(opt->text);
    }
    // Must stop the test on a mismatch: the lookups below index from the end and at fixed
    // positions, and would run outside a shorter list.
    ASSERT_EQ(texts.size(), (size_t)CMDLINE_NUM_OPTIONS);
    EXPECT_EQ(cmdline_option_list.text, nullptr);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(texts[i], expected_first[i]);
    }
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(texts[texts.size() - 4 + i], expected_last[i]);
    }
    // Positions other modules name: option 53 and option 69.
    EXPECT_EQ(texts[52], "-ship_choice_3d");
    EXPECT_EQ(texts[68], "-nohtl");
}

// ---- matching -----------------------------------------------------------------

struct MatchCase {
    // The raw text as the matcher gets it. Only the pointer is kept, so a text built at run time
    // must outlive the table.
    const char *text;
    // Options missing from the map must stay unfound with null arguments. One mapped to "" must be
    // found with an empty, non-null argument.
    std::map<std::string, std::string> found;  // option -> stored argument
};

// The table fixes these matching rules. A name counts only as a whole word in exact case:
// "-windowed" and "-Window" do not match -window. Quotes may follow the name directly and may
// enclose blanks. An unquoted argument ends at a blank or a hyphen, so "my-game" stores "my" and
// "-ogl_spec -3" stores nothing. A repeated option keeps its last argument, except -mod, which
// joins them even when they are empty: "-mod -mod " gives ",".
TEST_F(CmdlineTest, MatcherTable)
{
    // Longer than an argument may be; the last case expects CMDLINE_MAX_ARG_LEN - 1 characters of
    // it, which leaves room for the terminator.
    const std::string long_arg(2000, 'a');
    const std::string long_text = "-connect " + long_arg;
    const MatchCase cases[] = {
        {"-spec_exp 2 -spec ", {{"-spec_exp", "2"}, {"-spec", ""}}},
        {"-spec_exp 2 ", {{"-spec_exp", "2"}}},
        {"-window", {{"-window", ""}}},
        {"-window\t-nograb\n-fps", {{"-window", ""}, {"-nograb", ""}, {"-fps", ""}}},
        {"-connect\"10.0.0.1\" ", {{"-connect", "10.0.0.1"}}},
        {"-connect'10.0.0.1' ", {{"-connect", "10.0.0.1"}}},
        {"-gamename 'Night Watch' ", {{"-gamename", "Night Watch"}}},
        {"-connect  \t 10.0.0.1:7808 \n", {{"-connect", "10.0.0.1:7808"}}},
        {"-windowed -nograbbing -spec_expo ", {}},
        {"-Window -WINDOW -NoGrab ", {}},
        {"-fov 0.5 -fov 0.6 ", {{"-fov", "0.6"}}},
        {"-mod a -mod b ", {{"-mod", "a,b"}}},
        {"-mod a,b -mod \"c\" ", {{"-mod", "a,b,c"}}},
        {"-mod -mod ", {{"-mod", ","}}},
        {"-start_mission my*mission -window ", {{"-start_mission", "my*mission"}, {"-window", ""}}},
        {"-gamename my-game ", {{"-gamename", "my"}}},
        {"-ogl_spec -3 ", {{"-ogl_spec", ""}}},
        {"-port 8000 -timeout 12 -32bit ", {{"-port", "8000"}, {"-timeout", "12"}, {"-32bit", ""}}},
        {"", {}},
        {long_text.c_str(), {{"-connect", std::string(CMDLINE_MAX_ARG_LEN - 1, 'a')}}},
    };
    for (const MatchCase &c : cases) {
        // Without this, matches of the previous case would still be marked found, and -mod
        // arguments would join on to those before them.
        cmdline_reset();
        cmdline_match_options(c.text);
        // Goes through the whole list, not just the expected options, so a stray match shows up
        // too: "-spec_exp 2 " must not also mark -spec, whose name it begins with.
        for (const cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
            auto want = c.found.find(opt->text);
            if (want == c.found.end()) {
                EXPECT_EQ(opt->found, 0) << "text [" << c.text << "] option " << opt->text;
                EXPECT_EQ(opt->args, nullptr) << "text [" << c.text << "] option " << opt->text;
            } else {
                EXPECT_EQ(opt->found, 1) << "text [" << c.text << "] option " << opt->text;
                // Stops here on null, since building a std::string from a null pointer is
                // undefined.
                ASSERT_NE(opt->args, nullptr) << "text [" << c.text << "] option " << opt->text;
                EXPECT_EQ(std::string(opt->args), want->second) << "text [" << c.text << "] option " << opt->text;
            }
        }
    }
}

// Matching adds to what earlier calls stored. This is how several sources combine: each is matched
// in turn, mod lists grow in that order, and any other argument is the last one given.
TEST_F(CmdlineTest, ModArgumentsJoinAcrossTextsAndOtherOptionsReplace)
{
    cmdline_match_options("-mod first -gamename one ");
    cmdline_match_options("-mod second -gamename two ");
    cmdline_match_options("-mod third ");
    EXPECT_STREQ(args_of("-mod"), "first,second,third");
    EXPECT_STREQ(args_of("-gamename"), "two");
}

// Blanks, tabs, newlines and both kinds of quotes are stripped in any mixture until another
// character is met, so "\n\"'a'\"\n" leaves "a". Those inside the text stay, as in "a\tb", and a
// text made only of them becomes empty. Null comes back as null.
TEST_F(CmdlineTest, TrimRemovesBlanksTabsNewlinesAndQuotesAtBothEnds)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  \"x y\" ", "x y"}, {"'\t\n'", ""}, {"", ""}, {"abc", "abc"},
        {"\n\"'a'\"\n", "a"},  {" a\tb ", "a\tb"}, {"\"", ""},
    };
    for (const auto &c : cases) {
        // The text is copied first because a string literal must not be modified; 64 bytes hold
        // the longest case.
        char buf[64];
        strcpy(buf, c.first);
        EXPECT_STREQ(cmdline_trim_arg(buf), c.second) << "[" << c.first << "]";
    }
    EXPECT_EQ(cmdline_trim_arg(nullptr), nullptr);
}

// A number is read as far as it goes and the rest is ignored: "12abc" gives 12 and "0.625x" gives
// 0.625. Bad text therefore raises no error, and an absent argument reads as 0.
TEST_F(CmdlineTest, NumericReadersFollowAtoiAndAtof)
{
    cmdline_match_options("-port 12abc -fov 0.625x ");
    EXPECT_EQ(cmdline_option_int(cmdline_find_option("-port")), 12);
    EXPECT_FLOAT_EQ(cmdline_option_float(cmdline_find_option("-fov")), 0.625f);
    EXPECT_EQ(cmdline_option_int(cmdline_find_option("-timeout")), 0);  // not found: no argument
}

// ---- unknown options ------------------------------------------------------------

TEST_F(CmdlineTest, KnownOptionsInAnyCaseRaiseNoQuestion)
{
    // Runs in a child because an unknown option would end the process. The text mixes the
    // separators the check accepts (blank, comma, tab and newline), writes names in other cases,
    // and adds words without a hyphen, which are not taken for options.
    auto r = run_in_child([] {
        cmdline_check_unknown("-WINDOW -NoGrab,-MOD\tsome_folder\n-Fov 0.5 plain 'quoted' ");
        printf("continued\n");
    });
    EXPECT_EQ(r.exit_status, 0);
    // The exit status is 0 whether the check returns or quits, so only this printed word proves
    // that it returned.
    EXPECT_NE(r.out.find("continued"), std::string::npos);
    EXPECT_EQ(r.err.find("Unknown Command"), std::string::npos) << r.err;
}

// With no terminal to answer the question, it is printed on stderr and the process ends at once.
// Words are compared whole: "-spec_expo" is unknown although -spec_exp exists, and a comma
// separates options just as a blank does.
TEST_F(CmdlineTest, UnknownOptionWithoutTerminalQuitsWithStatusZero)
{
    const std::pair<const char *, const char *> cases[] = {
        {"-window -bogus -nograb ", "-bogus"},
        {"-ogl_spec -3 ", "-3"},  // a negative argument reads as an option
        {"-window,-bogus2", "-bogus2"},
        {"-spec_expo ", "-spec_expo"},
    };
    for (const auto &c : cases) {
        const char *text = c.first;
        auto r = run_in_child([text] {
            cmdline_check_unknown(text);
            printf("continued\n");
        });
        EXPECT_EQ(r.exit_status, 0) << text;
        EXPECT_EQ(r.out.find("continued"), std::string::npos) << text;
        // The expected text includes the title line and the line break after the question, so both
        // the wording and the layout are fixed.
        std::string message = std::string("Unknown Command\nUnrecognized command line parameter, \"") + c.second
                              + "\", continue?\n";
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

TEST_F(CmdlineTest, UnknownOptionMessageIsCutTo127Characters)
{
    // The word alone is longer than the message may be, so the cut falls inside it, and the
    // closing quote and "continue?" are lost. The search below therefore looks for the start of
    // the message only.
    std::string word = "-" + std::string(300, 'x');
    auto r = run_in_child([word] { cmdline_check_unknown(word.c_str()); });
    EXPECT_EQ(r.exit_status, 0);
    size_t start = r.err.find("Unrecognized command line parameter, \"-xxx");
    ASSERT_NE(start, std::string::npos) << r.err;
    size_t end = r.err.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    // Measured from "Unrecognized" up to the line break, without the title. The fixed text up to
    // the opening quote takes 38 characters, leaving 89 for the word: its hyphen and 88 of the 300
    // x's.
    EXPECT_EQ(end - start, 127u);
}

// Answers the questions through a pseudo-terminal on stdin.
static void answer_from_terminal(const char *answers)
{
    // The slave side cannot be opened until access is granted and the pair is unlocked, so these
    // calls must keep their order. O_NOCTTY stops the new terminal from becoming the controlling
    // terminal of the process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        // Used only inside a child, so it reports failure by exit status. Each step has its own
        // (90, 91, 92), and since the callers expect 0, a failed setup is not taken for a quit.
        _exit(90);
    }
    // With the slave as stdin, the questions find a terminal there. The master is left open on
    // purpose: closing it would hang up the terminal before the answers are read.
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, STDIN_FILENO) < 0) {
        _exit(91);
    }
    // The answers are written before any question is asked. The terminal holds them and hands them
    // out a line at a time, so every answer needs its own newline.
    if (write(master, answers, strlen(answers)) != (ssize_t)strlen(answers)) {
        _exit(92);
    }
}

// Each unknown option asks its own question and uses up one answer. "1" and "OK" both continue,
// and the known -window between them asks nothing. In the second run "2" ends the process at
// -bogus2, so -bogus3 is never asked about.
TEST_F(CmdlineTest, AnsweredQuestionsContinueOrQuit)
{
    auto go_on = run_in_child([] {
        answer_from_terminal("1\nOK\n");
        cmdline_check_unknown("-bogus1 -window -bogus2 ");
        printf("continued\n");
    });
    EXPECT_EQ(go_on.exit_status, 0);
    EXPECT_NE(go_on.out.find("continued"), std::string::npos) << go_on.err;
    EXPECT_NE(go_on.err.find("\"-bogus1\""), std::string::npos);
    EXPECT_NE(go_on.err.find("\"-bogus2\""), std::string::npos);

    auto quit = run_in_child([] {
        answer_from_terminal("1\n2\n");
        cmdline_check_unknown("-bogus1 -bogus2 -bogus3 ");
        printf("continued\n");
    });
    EXPECT_EQ(quit.exit_status, 0);
    EXPECT_EQ(quit.out.find("continued"), std::string::npos);
    EXPECT_NE(quit.err.find("\"-bogus2\""), std::string::npos);
    EXPECT_EQ(quit.err.find("\"-bogus3\""), std::string::npos);
}

// The unknown check ignores case while the matcher does not. "-Window" therefore passes the first
// without a question and is not found by the second, so the game starts with the setting still 0.
TEST_F(CmdlineTest, CapitalisedOptionIsNeitherQuestionedNorApplied)
{
    auto r = run_in_child([] {
        bool start = parse_cmdline("-Window ");
        printf("start=%d window=%d\n", start ? 1 : 0, Cmdline_window);
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.out.find("start=1 window=0"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.err.find("Unknown Command"), std::string::npos);
}

// Lines from an option file go through the same check as the arguments. Since -nograb is a known
// option, only the file can end the child here, and it does so inside parse_cmdline, before
// "returned" is printed.
TEST_F(CmdlineTest, UnknownOptionInUserFileEndsBeforeTheArgumentsAreRead)
{
    write_file(user_file("cmdline_cvo.cfg"), "-window -notanoption\n");
    auto r = run_in_child([] {
        parse_cmdline("-nograb ");
        printf("returned\n");
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.find("returned"), std::string::npos);
    EXPECT_NE(r.err.find("\"-notanoption\""), std::string::npos) << r.err;
}

// ---- applying -------------------------------------------------------------------

TEST_F(CmdlineTest, DefaultsBeforeAnyOption)
{
    // An empty text is valid and lets the game start.
    EXPECT_TRUE(parse_cmdline(""));
    // The default -1 differs from an explicit "-port 0", which stores 0.
    EXPECT_EQ(Cmdline_port, -1);
    EXPECT_EQ(Cmdline_timeout, -1);
    EXPECT_FLOAT_EQ(Cmdline_ogl_spec, 80.0f);
    EXPECT_EQ(Cmdline_ambient_factor, 128);
    EXPECT_FLOAT_EQ(Cmdline_spec_exp, 0.0f);
    EXPECT_FLOAT_EQ(Cmdline_spec_static, 1.0f);
    EXPECT_FLOAT_EQ(Cmdline_spec_point, 1.0f);
    EXPECT_FLOAT_EQ(Cmdline_spec_tube, 1.0f);
    EXPECT_FLOAT_EQ(Cmdline_fov, 0.75f);
    EXPECT_FLOAT_EQ(Cmdline_clipdist, 1.0f);
    EXPECT_FLOAT_EQ(Cmdline_radar_reduce, 0.0f);
    // These three are pointers and stay null until their option is given, while the texts below
    // are fixed fields that start as empty strings. Code that reads them has to test the two kinds
    // differently.
    EXPECT_EQ(Cmdline_mod, nullptr);
    EXPECT_EQ(Cmdline_connect, nullptr);
    EXPECT_EQ(Cmdline_allowabove, nullptr);
    EXPECT_STREQ(Cmdline_gamename, "");
    EXPECT_STREQ(Cmdline_password, "");
    EXPECT_STREQ(Cmdline_start_mission, "");
    EXPECT_STREQ(Cmdline_almission, "");
    EXPECT_EQ(Cmdline_auto_multi, 0);
    EXPECT_EQ(Cmdline_standalone, 0);
}

// Takes each switch alone and checks that it sets its own setting and leaves the others in the
// table at 0, so an option wired to the wrong setting is caught.
TEST_F(CmdlineTest, EveryFlagOptionSetsItsSetting)
{
    struct FlagCase {
        const char *option;
        int *setting;
    };
    const FlagCase cases[] = {
        {"-standalone", &Cmdline_standalone}, {"-nosound", &Cmdline_nosound},
        {"-nomusic", &Cmdline_nomusic}, {"-startgame", &Cmdline_startgame},
        {"-closed", &Cmdline_closed}, {"-restricted", &Cmdline_restricted},
        {"-multilog", &Cmdline_multilog}, {"-tofspew", &Cmdline_tofspew},
        {"-coords", &Cmdline_coords}, {"-2d_poof", &Cmdline_2d_poof},
        {"-alpha_env", &Cmdline_alpha_env}, {"-cell", &Cmdline_cell},
        {"-env", &Cmdline_env}, {"-jpgtga", &Cmdline_jpgtga},
        {"-mipmap", &Cmdline_mipmap}, {"-missile_lighting", &Cmdline_missile_lighting},
        {"-glow", &Cmdline_glow}, {"-nomotiondebris", &Cmdline_nomotiondebris},
        {"-noscalevid", &Cmdline_noscalevid}, {"-spec", &Cmdline_spec},
        {"-pcx32", &Cmdline_pcx32}, {"-no_emissive_light", &Cmdline_no_emissive_light},
        {"-cache_bitmaps", &Cmdline_cache_bitmaps}, {"-img2dds", &Cmdline_img2dds},
        {"-no_fps_capping", &Cmdline_no_fps_capping}, {"-no_vsync", &Cmdline_no_vsync},
        {"-ballistic_gauge", &Cmdline_ballistic_gauge}, {"-dualscanlines", &Cmdline_dualscanlines},
        {"-orbradar", &Cmdline_orbradar}, {"-rearm_timer", &Cmdline_rearm_timer},
        {"-targetinfo", &Cmdline_targetinfo}, {"-3dwarp", &Cmdline_3dwarp},
        {"-ship_choice_3d", &Cmdline_ship_choice_3d}, {"-warp_flash", &Cmdline_warp_flash},
        {"-query_speech", &Cmdline_query_speech}, {"-snd_preload", &Cmdline_snd_preload},
        {"-tqp", &Cmdline_tqp}, {"-merova", &Cmdline_merova},
        {"-ingame_join", &Cmdline_ingame_join}, {"-mpnoreturn", &Cmdline_mpnoreturn},
        {"-missioncrcs", &Cmdline_missioncrcs}, {"-tablecrcs", &Cmdline_tablecrcs},
        {"-loadallweps", &Cmdline_loadallweps}, {"-nohtl", &Cmdline_nohtl},
        {"-noibx", &Cmdline_noibx}, {"-nomovies", &Cmdline_nomovies},
        {"-no_set_gamma", &Cmdline_no_set_gamma}, {"-novbo", &Cmdline_novbo},
        {"-disable_fbo", &Cmdline_disable_fbo}, {"-dis_collisions", &Cmdline_dis_collisions},
        {"-dis_weapons", &Cmdline_dis_weapons}, {"-noparseerrors", &Cmdline_noparseerrors},
        {"-fps", &Cmdline_fps}, {"-pos", &Cmdline_pos},
        {"-timerbar", &Cmdline_timerbar}, {"-save_render_target", &Cmdline_save_render_target},
        {"-window", &Cmdline_window}, {"-nograb", &Cmdline_nograb},
        {"-ktitpwlczdq", &Cmdline_ktitpwlczdq}, {"-output_scripting", &Cmdline_output_scripting},
    };
    for (const FlagCase &c : cases) {
        cmdline_reset();
        // Shows that cmdline_reset clears every setting in the table. A leftover 1 would spoil the
        // sum taken below.
        for (const FlagCase &other : cases) {
            ASSERT_EQ(*other.setting, 0) << other.option << " not reset";
        }
        std::string text = std::string(c.option) + " ";
        EXPECT_TRUE(parse_cmdline(text.c_str())) << c.option;
        EXPECT_EQ(*c.setting, 1) << c.option;
        // The sum counts how many settings in the table are on. For -nosound it is 2, from
        // Cmdline_nosound and Cmdline_nomusic. -startgame also turns on Cmdline_auto_multi, but
        // that is not in the table, so its sum stays 1.
        int others = 0;
        for (const FlagCase &other : cases) {
            others += *other.setting;
        }
        // Only -nosound and -img2dds switch a second setting on.
        bool implies = !strcmp(c.option, "-nosound") || !strcmp(c.option, "-img2dds");
        EXPECT_EQ(others, implies ? 2 : 1) << c.option;
    }
}

// Values are stored as given, except that -ogl_spec is held between 0 and 128: 500 becomes 128.
// Given without an argument it reads as 0, not as its default of 80. -radar_reduce has no such
// upper bound and keeps 5000.
TEST_F(CmdlineTest, ValueOptionsClampsAndImplications)
{
    // A case sets exactly one of the two pointers, which also chooses the comparison; expected is
    // a double so that one field serves both types.
    struct ValueCase {
        const char *text;
        float *float_setting;
        int *int_setting;
        double expected;
    };
    const ValueCase cases[] = {
        {"-port 8000 ", nullptr, &Cmdline_port, 8000},
        {"-port 0 ", nullptr, &Cmdline_port, 0},
        {"-timeout 45 ", nullptr, &Cmdline_timeout, 45},
        {"-ambient_factor 64 ", nullptr, &Cmdline_ambient_factor, 64},
        {"-fov 0.6 ", &Cmdline_fov, nullptr, 0.6},
        {"-clipdist 0.25 ", &Cmdline_clipdist, nullptr, 0.25},
        {"-spec_exp 2 -spec ", &Cmdline_spec_exp, nullptr, 2.0},
        {"-spec_static 0.5 ", &Cmdline_spec_static, nullptr, 0.5},
        {"-spec_point 0.75 ", &Cmdline_spec_point, nullptr, 0.75},
        {"-spec_tube 1.5 ", &Cmdline_spec_tube, nullptr, 1.5},
        {"-ogl_spec 500 ", &Cmdline_ogl_spec, nullptr, 128.0},
        {"-ogl_spec 64.5 ", &Cmdline_ogl_spec, nullptr, 64.5},
        {"-ogl_spec ", &Cmdline_ogl_spec, nullptr, 0.0},
        {"-radar_reduce 5000 ", &Cmdline_radar_reduce, nullptr, 5000.0},
        {"-radar_reduce 0 ", &Cmdline_radar_reduce, nullptr, 0.0},
    };
    for (const ValueCase &c : cases) {
        // Each case starts from the defaults, so a value left by the case before cannot make this
        // one pass.
        cmdline_reset();
        EXPECT_TRUE(parse_cmdline(c.text)) << c.text;
        if (c.float_setting) {
            EXPECT_FLOAT_EQ(*c.float_setting, (float)c.expected) << c.text;
        } else {
            EXPECT_EQ(*c.int_setting, (int)c.expected) << c.text;
        }
    }

    // A negative value cannot come through the matcher (it reads as an
    // option); the clamp still holds for an argument stored otherwise.
    cmdline_reset();
    // Fills in by hand what the matcher would have stored, both the found mark and a heap copy of
    // the argument, then calls cmdline_apply directly. Going through parse_cmdline would send "-5"
    // to the unknown check instead.
    cmdline_option *ogl_spec = cmdline_find_option("-ogl_spec");
    ogl_spec->found = 1;
    ogl_spec->args = mem_strdup("-5");
    EXPECT_TRUE(cmdline_apply());
    EXPECT_FLOAT_EQ(Cmdline_ogl_spec, 0.0f);
}

// Some options switch on others. -connect and -startgame both turn on Cmdline_auto_multi, but only
// -startgame also sets Cmdline_startgame. -almission sets both, so naming a mission needs no
// separate -startgame.
TEST_F(CmdlineTest, ImpliedSettings)
{
    EXPECT_TRUE(parse_cmdline("-nosound "));
    EXPECT_EQ(Cmdline_nomusic, 1);

    cmdline_reset();
    EXPECT_TRUE(parse_cmdline("-img2dds "));
    EXPECT_EQ(Cmdline_jpgtga, 1);

    cmdline_reset();
    EXPECT_TRUE(parse_cmdline("-connect 10.0.0.1:7808 "));
    EXPECT_STREQ(Cmdline_connect, "10.0.0.1:7808");
    EXPECT_EQ(Cmdline_auto_multi, 1);
    EXPECT_EQ(Cmdline_startgame, 0);

    cmdline_reset();
    EXPECT_TRUE(parse_cmdline("-startgame "));
    EXPECT_EQ(Cmdline_auto_multi, 1);
    EXPECT_EQ(Cmdline_startgame, 1);

    cmdline_reset();
    EXPECT_TRUE(parse_cmdline("-almission duel_one -allowabove Captain -allowbelow Ensign "));
    EXPECT_EQ(Cmdline_auto_multi, 1);
    EXPECT_EQ(Cmdline_startgame, 1);
    EXPECT_STREQ(Cmdline_almission, "duel_one");
    EXPECT_STREQ(Cmdline_allowabove, "Captain");
    EXPECT_STREQ(Cmdline_allowbelow, "Ensign");
}

// A text that fits is kept whole, and a longer one is cut to a fixed length that can lie below
// that limit: -gamename keeps 32 characters of 32 but 31 of 33, and -password keeps 16 of 16 but
// 15 of 17.
TEST_F(CmdlineTest, FixedFieldTextsAreCutToTheirFields)
{
    struct CutCase {
        const char *option;
        size_t given;
        // Taken once, before the resets. This works because these settings are fixed arrays whose
        // address does not change, unlike the pointer settings.
        const char *field;
        size_t kept;
    };
    const CutCase cases[] = {
        {"-gamename", 40, Cmdline_gamename, 31},     {"-gamename", 33, Cmdline_gamename, 31},
        {"-gamename", 32, Cmdline_gamename, 32},     {"-gamename", 5, Cmdline_gamename, 5},
        {"-password", 20, Cmdline_password, 15},     {"-password", 17, Cmdline_password, 15},
        {"-password", 16, Cmdline_password, 16},     {"-start_mission", 31, Cmdline_start_mission, 31},
        {"-start_mission", 200, Cmdline_start_mission, 31}, {"-almission", 31, Cmdline_almission, 31},
        {"-almission", 1000, Cmdline_almission, 31},
    };
    for (const CutCase &c : cases) {
        cmdline_reset();
        std::string value;
        for (size_t i = 0; i < c.given; i++) {
            // Running through the alphabet makes a piece taken from the wrong place visible, and
            // brings in no blank or hyphen that would end the argument early.
            value += (char)('a' + i % 26);
        }
        std::string text = std::string(c.option) + " " + value + " ";
        EXPECT_TRUE(parse_cmdline(text.c_str())) << text;
        EXPECT_EQ(std::string(c.field), value.substr(0, c.kept)) << c.option << " " << c.given;
    }
}

// A hyphen ends an unquoted argument, so a star can be typed in its place. The matcher stores the
// star unchanged; every star becomes a hyphen only when the option is applied.
TEST_F(CmdlineTest, StartMissionTurnsStarsIntoDashes)
{
    EXPECT_TRUE(parse_cmdline("-start_mission my*mission* -window "));
    EXPECT_STREQ(Cmdline_start_mission, "my-mission-");
    EXPECT_EQ(Cmdline_window, 1);
}

// The commas, whether typed or added by joining, become the zeros between names.
TEST_F(CmdlineTest, ModListSplitsAtCommas)
{
    EXPECT_TRUE(parse_cmdline("-mod alpha,beta -mod gamma "));
    EXPECT_EQ(mod_names(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    // Compares the raw bytes, which string comparison would stop reading at the first zero: 6 for
    // alpha, 5 for beta and 6 for gamma, each with its zero, plus the empty name that ends the
    // list, 18 in all.
    EXPECT_EQ(memcmp(Cmdline_mod, "alpha\0beta\0gamma\0\0", 18), 0);

    cmdline_reset();
    EXPECT_TRUE(parse_cmdline("-mod ,alpha "));
    ASSERT_NE(Cmdline_mod, nullptr);
    EXPECT_TRUE(mod_names().empty());  // a leading comma empties the list

    cmdline_reset();
    // Two empty arguments join to a single comma, so the first name is empty and the list ends
    // there.
    EXPECT_TRUE(parse_cmdline("-mod -mod "));
    ASSERT_NE(Cmdline_mod, nullptr);
    EXPECT_TRUE(mod_names().empty());

    cmdline_reset();
    // An option given without names leaves a non-null pointer to an empty list; null is kept for
    // the case where -mod was not given at all.
    EXPECT_TRUE(parse_cmdline("-mod "));
    ASSERT_NE(Cmdline_mod, nullptr);
    EXPECT_TRUE(mod_names().empty());
}

// ---- the three sources ---------------------------------------------------------

TEST_F(CmdlineTest, SourcesAreReadInOrderAndLaterOnesOverride)
{
    // All three sources set -fov, so it goes from 0.4 to 0.5 to 0.6, the order being bundle file,
    // user file, arguments. -port stops at the user file's 20, -window survives from the bundle
    // file, and the mod names join in the same order.
    write_file(bundle_file(), "-fov 0.4 -mod base -window -port 10\n-nograb -pos\n");
    // This line has no newline at its end and must still be read.
    write_file(user_file("cmdline_cvo.cfg"), "-fov 0.5 -mod a -port 20");
    EXPECT_TRUE(parse_cmdline("-fov 0.6 -mod b "));
    EXPECT_FLOAT_EQ(Cmdline_fov, 0.6f);
    EXPECT_EQ(mod_names(), (std::vector<std::string>{"base", "a", "b"}));
    EXPECT_EQ(Cmdline_window, 1);
    EXPECT_EQ(Cmdline_port, 20);
    EXPECT_EQ(Cmdline_nograb, 0);  // only the first line counts
    EXPECT_EQ(Cmdline_pos, 0);
}

// Overriding works option by option, not file by file: -ambient_factor is missing from the user
// file, so the bundle file's 7 stays in force.
TEST_F(CmdlineTest, UserFileOverridesBundleFile)
{
    write_file(bundle_file(), "-fov 0.4 -ambient_factor 7\n");
    write_file(user_file("cmdline_cvo.cfg"), "-fov 0.5\n");
    EXPECT_TRUE(parse_cmdline(""));
    EXPECT_FLOAT_EQ(Cmdline_fov, 0.5f);
    EXPECT_EQ(Cmdline_ambient_factor, 7);
}

// cmdline_cvo.cfg is preferred and cmdline.cfg is read only when the first is absent. In the
// second half both exist, and -spec from the older one must not get through. Null arguments are
// accepted as none.
TEST_F(CmdlineTest, OnlyOneUserFileIsRead)
{
    write_file(user_file("cmdline.cfg"), "-spec\n");
    EXPECT_TRUE(parse_cmdline(nullptr));
    EXPECT_EQ(Cmdline_spec, 1);

    cmdline_reset();
    write_file(user_file("cmdline_cvo.cfg"), "-glow\n");
    EXPECT_TRUE(parse_cmdline(nullptr));
    EXPECT_EQ(Cmdline_glow, 1);
    EXPECT_EQ(Cmdline_spec, 0);
}

// An empty file and a blank first line both count as no options. The reader does not skip ahead to
// the next line, so -window below it is ignored.
TEST_F(CmdlineTest, EmptyFirstLineContributesNothing)
{
    write_file(bundle_file(), "");
    write_file(user_file("cmdline_cvo.cfg"), "\n-window\n");
    EXPECT_TRUE(parse_cmdline(""));
    EXPECT_EQ(Cmdline_window, 0);
}

TEST_F(CmdlineTest, LongFirstLinesAreCutAt1023Characters)
{
    // Exactly 1023 characters: the option at its very end still counts.
    std::string exact = "-window" + std::string(1023 - 14, ' ') + "-nograb";
    // The two options take 7 characters each and the 1009 blanks fill the rest, so -nograb ends
    // exactly at the limit.
    ASSERT_EQ(exact.size(), 1023u);
    write_file(bundle_file(), exact + "\n-fps\n");
    EXPECT_TRUE(parse_cmdline(""));
    EXPECT_EQ(Cmdline_window, 1);
    EXPECT_EQ(Cmdline_nograb, 1);
    EXPECT_EQ(Cmdline_fps, 0);

    cmdline_reset();
    // The hyphen of -glow comes after 1106 other characters, beyond the cut. What was cut off must
    // not be read as a further line either. The long word has no hyphen, so it raises no question.
    std::string longer = "-spec " + std::string(1100, 'x') + " -glow";
    write_file(bundle_file(), longer + "\n");
    EXPECT_TRUE(parse_cmdline(""));
    EXPECT_EQ(Cmdline_spec, 1);
    EXPECT_EQ(Cmdline_glow, 0);
}

TEST_F(CmdlineTest, LongUserFilePathsAreReadLikeTheSettingsFile)
{
    // Paths of 300 and 700 characters, beside the settings file in the same
    // folder; both the user file and the bundle file are read.
    for (int depth : {2, 5}) {
        // Each folder adds 121 characters to the path, with its slash. Length is built from
        // several folders because a single file name is limited to 255 bytes on Linux.
        testutil::TempDir base;
        std::string home = base.path();
        for (int i = 0; i < depth; i++) {
            home += "/" + std::string(120, 'h');
        }
        const std::string user_path = home + "/Library/MRV Zorevoze/data/cmdline_cvo.cfg";
        // Guards the test itself: a shorter path would prove nothing about long ones.
        ASSERT_GT(user_path.size(), 254u);
        write_file(user_path, "-window\n");
        const std::string root = home + "/root";
        write_file(root + "/data/cmdline_cvo.cfg", "-fps\n");
        cmdline_reset();
        cmdline_set_data_root(root.c_str());
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        std::string old_home = getenv("HOME");
        setenv("HOME", home.c_str(), 1);
        bool start = parse_cmdline("-nograb ");
        // HOME is put back before anything is checked, so neither the checks nor the next round
        // depend on the long path.
        setenv("HOME", old_home.c_str(), 1);
        EXPECT_TRUE(start);
        EXPECT_EQ(Cmdline_window, 1) << user_path.size();
        EXPECT_EQ(Cmdline_fps, 1);
        EXPECT_EQ(Cmdline_nograb, 1);
    }
}

// The data root is found in steps: the path set by the setter, else CV2_DATA_ROOT, else the
// executable's folder. Each part of the test removes one source so that the next applies, and the
// environment's folder is also shown to supply the bundle file.
TEST_F(CmdlineTest, DataRootComesFromSetterEnvironmentOrExecutable)
{
    EXPECT_STREQ(cmdline_data_root(), data_root_.path().c_str());

    testutil::TempDir env_root;
    write_file(env_root.file("data/cmdline_cvo.cfg"), "-orbradar\n");
    cmdline_set_data_root(nullptr);
    setenv("CV2_DATA_ROOT", env_root.path().c_str(), 1);
    EXPECT_STREQ(cmdline_data_root(), env_root.path().c_str());
    EXPECT_TRUE(parse_cmdline(""));
    EXPECT_EQ(Cmdline_orbradar, 1);

    unsetenv("CV2_DATA_ROOT");
    char exe[4096];
    // readlink writes no terminator, so one byte is held back and the zero is added by hand.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    std::string exe_dir(exe);
    exe_dir = exe_dir.substr(0, exe_dir.rfind('/'));
    EXPECT_EQ(std::string(cmdline_data_root()), exe_dir);
}

// Normally the result is everything before the last slash. If a folder on the way is a bundle,
// meaning its name ends in ".app" with something before it, the result is the folder holding the
// bundle. "my.apps", "x.app.d" and a bare ".app" do not count, nor does the executable's own name.
// An empty remainder gives "/" for an absolute path and "." for a relative one.
TEST(CmdlineExeFolder, FolderOfTheExecutableOrOfItsBundle)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/opt/game/zorevoze", "/opt/game"},
        {"/Applications/Game.app/Contents/MacOS/game", "/Applications"},
        {"/home/u/my.apple/bin/game", "/home/u/my.apple/bin"},
        {"/home/u/my.apps/bin/game", "/home/u/my.apps/bin"},
        {"/home/u/x.app.d/bin/game", "/home/u/x.app.d/bin"},
        {"/home/u/.app/bin/game", "/home/u/.app/bin"},
        {"/home/u/game.app", "/home/u"},
        {"/home/my.apps/Z.app/Contents/MacOS/Z", "/home/my.apps"},
        {"/Game.app/Contents/MacOS/game", "/"},
        {"Game.app/Contents/MacOS/game", "."},
        {"zorevoze", "."},
        {"/zorevoze", "/"},
        {"", "."},
    };
    for (const auto &c : cases) {
        char out[256];
        EXPECT_STREQ(cmdline_exe_folder(c.first, out, sizeof(out)), c.second) << c.first;
    }
    // Room for five characters and the terminator, so "/opt/game" is cut to "/opt/" instead of
    // running past the buffer.
    char small[6];
    EXPECT_STREQ(cmdline_exe_folder("/opt/game/zorevoze", small, sizeof(small)), "/opt/");
}

// ---- output requests -----------------------------------------------------------

namespace {

// Four bytes, lowest first, whatever the byte order of the machine: 344 is 0x158 and gives 58 01
// 00 00.
std::string le32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; i++) {
        bytes += (char)((value >> (8 * i)) & 0xff);
    }
    return bytes;
}

// Makes a field of exactly the given width, cutting longer text and filling shorter text with
// zeros. Text of exactly that width gets no terminator, so a reader must go by the width.
std::string padded(const std::string &text, size_t width)
{
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return field;
}

// One record of the launcher file. The fields stand in the order they are written, the three
// numbers as 32-bit values.
struct FlagRow {
    const char *option;
    const char *description;
    uint32_t engine;
    uint32_t on;
    uint32_t off;
    const char *category;
};

// The launcher flag file as the launcher expects it, built field by field.
std::string expected_flag_file()
{
    // Kept in the order of the file, since the whole output is compared byte by byte; moving a row
    // here means moving it in the game's own table too. The layout check further on relies on -tqp
    // being at index 20.
    static const FlagRow rows[] = {
        {"-spec", "Enable specular", 1, 4, 2, "Graphics"},
        {"-glow", "Enable glowmaps", 1, 12, 18, "Graphics"},
        {"-env", "Enable environment maps", 1, 12, 18, "Graphics"},
        {"-jpgtga", "Enable jpg/tga textures", 1, 12, 18, "Graphics"},
        {"-mipmap", "Enable mipmapping", 1, 12, 18, "Graphics"},
        {"-nomotiondebris", "Disable motion debris", 1, 4, 2, "Graphics"},
        {"-2d_poof", "Stops fog intersect hull", 1, 4, 2, "Graphics"},
        {"-noscalevid", "Disable scale-to-window for movies", 1, 0, 2, "Graphics"},
        {"-missile_lighting", "Apply Lighting to Missiles", 1, 4, 2, "Graphics"},
        {"-img2dds", "Compress non-compressed images", 1, 0, 2, "Game Speed"},
        {"-no_vsync", "Disable vertical sync", 1, 0, 2, "Game Speed"},
        {"-cache_bitmaps", "Cache bitmaps between missions", 1, 0, 18, "Game Speed"},
        {"-dualscanlines", "Another pair of scanning lines", 1, 0, 2, "HUD"},
        {"-targetinfo", "Enable info next to target", 1, 0, 2, "HUD"},
        {"-orbradar", "Enables 3d radar", 1, 0, 2, "HUD"},
        {"-rearm_timer", "Enable Rearm/Repair Completion Timer", 1, 0, 2, "HUD"},
        {"-ballistic_gauge", "Enable the analog ballistic ammo gauge", 1, 0, 2, "HUD"},
        {"-ship_choice_3d", "Use models for ship selection", 1, 0, 2, "Gameplay"},
        {"-3dwarp", "Enable 3d warp", 1, 0, 2, "Gameplay"},
        {"-warp_flash", "Enable flash upon warp", 1, 0, 2, "Gameplay"},
        {"-tqp", "Toggle features for The Quorvath Project", 1, 0, 2, "Gameplay"},
        {"-merova", "Toggle features for Merovane", 1, 0, 2, "Gameplay"},
        {"-snd_preload", "Preload mission game sounds", 1, 12, 18, "Audio"},
        {"-nosound", "Disable sound and music", 0, 0, 2, "Audio"},
        {"-nomusic", "Disable music", 0, 0, 2, "Audio"},
        {"-standalone", "", 0, 0, 2, "Multi"},
        {"-startgame", "", 0, 0, 2, "Multi"},
        {"-closed", "", 0, 0, 2, "Multi"},
        {"-restricted", "", 0, 0, 2, "Multi"},
        {"-multilog", "", 0, 0, 2, "Multi"},
        {"-clientdamage", "", 0, 0, 2, "Multi"},
        {"-mpnoreturn", "Disables flight deck option", 1, 0, 2, "Multi"},
        {"-oldfire", "", 0, 0, 2, "Troubleshoot"},
        {"-nohtl", "Software mode (very slow)", 1, 0, 2, "Troubleshoot"},
        {"-no_set_gamma", "Disable setting of gamma", 1, 0, 2, "Troubleshoot"},
        {"-nomovies", "Disable video playback", 1, 0, 2, "Troubleshoot"},
        {"-noparseerrors", "Disable parsing errors", 1, 0, 2, "Troubleshoot"},
        {"-safeloading", "", 1, 0, 2, "Troubleshoot"},
        {"-query_speech", "Does this build have speech?", 1, 0, 2, "Troubleshoot"},
        {"-d3d_bad_tsys", "Enable inefficient textures", 1, 0, 2, "Troubleshoot"},
        {"-novbo", "Disable OpenGL VBO", 1, 0, 2, "Troubleshoot"},
        {"-noibx", "Don't use cached index buffers (IBX)", 1, 0, 2, "Troubleshoot"},
        {"-loadallweps", "Load all weapons, even those not used", 1, 0, 2, "Troubleshoot"},
        {"-disable_fbo", "Disable OpenGL RenderTargets", 1, 0, 2, "Troubleshoot"},
        {"-alpha_env", "Use specular alpha for env mapping", 1, 0, 18, "Experimental"},
        {"-ingame_join", "Allows ingame joining", 1, 0, 2, "Experimental"},
        {"-voicer", "Voice recognition", 1, 0, 2, "Experimental"},
        {"-fps", "Show frames per second on HUD", 0, 0, 2, "Dev Tool"},
        {"-pos", "Show position of camera", 0, 0, 2, "Dev Tool"},
        {"-window", "Run in window", 1, 0, 2, "Dev Tool"},
        {"-timerbar", "", 1, 0, 2, "Dev Tool"},
        {"-stats", "Show statistics", 1, 0, 2, "Dev Tool"},
        {"-coords", "Show coordinates", 0, 0, 2, "Dev Tool"},
        {"-show_mem_usage", "Show memory usage", 1, 0, 2, "Dev Tool"},
        {"-tofspew", "", 0, 0, 2, "Dev Tool"},
        {"-tablecrcs", "", 1, 0, 2, "Dev Tool"},
        {"-missioncrcs", "", 1, 0, 2, "Dev Tool"},
        {"-dis_collisions", "Disable collisions", 1, 0, 2, "Dev Tool"},
        {"-dis_weapons", "Disable weapon rendering", 1, 0, 2, "Dev Tool"},
        {"-output_sexps", "Outputs SEXPs to sexps.html", 1, 0, 2, "Dev Tool"},
        {"-output_scripting", "Outputs scripting to scripting.html", 1, 0, 2, "Dev Tool"},
        {"-save_render_target", "Save render targets to file", 1, 0, 2, "Dev Tool"},
        {"-debug_window", "Display debug window", 1, 0, 2, "Dev Tool"},
        {"-nograb", "Don't grab mouse/keyboard in a window", 1, 0, 2, "Dev Tool"},
    };
    static const char *const presets[] = {"Custom", "Default CV2 (All features off)", "All features on",
                                          "High memory usage features on", "High memory usage features off"};
    // The header gives the sizes a reader needs to step through the file: 32 bytes per preset
    // name, 344 per record, then the number of presets.
    std::string file = le32(32) + le32(344) + le32(5);
    for (const char *preset : presets) {
        file += padded(preset, 32);
    }
    // The number of records, which must match the rows above; the size check in the test fails if
    // it does not.
    file += le32(64);
    for (const FlagRow &row : rows) {
        // The widths add up to the size announced in the header: 20 + 40 + 3 * 4 + 16 + 256 = 344.
        // The last 256 bytes are zeros in every record.
        std::string record = padded(row.option, 20) + padded(row.description, 40) + le32(row.engine) + le32(row.on)
                             + le32(row.off) + padded(row.category, 16) + std::string(256, '\0');
        EXPECT_EQ(record.size(), 344u);
        file += record;
    }
    // One zero byte closes the file after the last record.
    file += '\0';
    return file;
}

}  // namespace

// The request writes its file and makes parse_cmdline return false, which tells the caller not to
// start the game.
TEST_F(CmdlineTest, GetFlagsWritesTheLauncherFileAndStopsTheGame)
{
    testutil::TempDir cwd;
    {
        ScopedCwd in(cwd.path());
        EXPECT_FALSE(parse_cmdline("-get_flags "));
    }
    std::string written = read_file(cwd.file("flags.lch"));
    std::string expected = expected_flag_file();
    // 12 bytes of header, 5 * 32 of preset names, 4 for the count, 64 * 344 of records and the
    // closing byte make 22193. Checked first, so that the loop below cannot index past the shorter
    // text.
    ASSERT_EQ(expected.size(), 22193u);
    ASSERT_EQ(written.size(), expected.size());
    // Compared byte by byte so that a failure names the offset of the first difference instead of
    // printing two large binary strings.
    for (size_t i = 0; i < expected.size(); i++) {
        ASSERT_EQ((int)(unsigned char)written[i], (int)(unsigned char)expected[i]) << "first difference at " << i;
    }
    // Spot checks of the layout: first record at 176, last byte zero.
    EXPECT_EQ(written.substr(176, 6), std::string("-spec\0", 6));
    // The length is given because the literal holds a zero of its own, where the plain string
    // constructor would stop.
    EXPECT_EQ(written.substr(12, 7), std::string("Custom\0", 7));
    // A 40-character description fills its field with no terminator.
    size_t tqp = 176 + 20 * 344;
    // Within a record the description starts after the 20-byte option name. The next field follows
    // at 20 + 40 = 60 with no gap, which the comparison after this one confirms.
    EXPECT_EQ(written.substr(tqp + 20, 40), "Toggle features for The Quorvath Project");
    EXPECT_EQ(written.substr(tqp + 60, 4), le32(1));
}

// With both requests given, only the launcher file is written. -output_sexps comes first in the
// text, so the choice does not depend on their order.
TEST_F(CmdlineTest, GetFlagsWinsOverOutputSexps)
{
    testutil::TempDir cwd;
    {
        ScopedCwd in(cwd.path());
        EXPECT_FALSE(parse_cmdline("-output_sexps -get_flags "));
    }
    EXPECT_TRUE(testutil::file_exists(cwd.file("flags.lch")));
    EXPECT_FALSE(testutil::file_exists(cwd.file("sexps.html")));
}

TEST_F(CmdlineTest, OutputFilesThatCannotBeCreatedAreReported)
{
    testutil::TempDir cwd;
    // A folder in the way makes the files impossible to create, even for root.
    mkdir(cwd.file("flags.lch").c_str(), 0755);
    mkdir(cwd.file("sexps.html").c_str(), 0755);
    std::string dir = cwd.path();
    // A failed request is reported on stderr but still returns false: the game does not start just
    // because its output could not be written.
    auto flags = run_in_child([dir] {
        ScopedCwd in(dir);
        printf("start=%d\n", parse_cmdline("-get_flags ") ? 1 : 0);
    });
    EXPECT_NE(flags.out.find("start=0"), std::string::npos);
    EXPECT_NE(flags.err.find("Error: \"Error creating flag list for launcher\""), std::string::npos) << flags.err;

    auto sexps = run_in_child([dir] {
        ScopedCwd in(dir);
        printf("start=%d\n", parse_cmdline("-output_sexps ") ? 1 : 0);
    });
    EXPECT_NE(sexps.out.find("start=0"), std::string::npos);
    EXPECT_NE(sexps.err.find("Error: \"Error creating SEXP operator list\""), std::string::npos) << sexps.err;
}

// Unlike the other two requests this one writes nothing while parsing and lets the game start; it
// only leaves its setting on for later code.
TEST_F(CmdlineTest, OutputScriptingOnlySetsItsRequest)
{
    testutil::TempDir cwd;
    {
        ScopedCwd in(cwd.path());
        EXPECT_TRUE(parse_cmdline("-output_scripting "));
    }
    EXPECT_EQ(Cmdline_output_scripting, 1);
    EXPECT_FALSE(testutil::file_exists(cwd.file("scripting.html")));
}

// An array rather than a pointer, so that sizeof gives its length, less one for the terminator.
static const char SEXP_HEADER[] =
    "<html>\n<head>\n\t<title>SEXP Output: 3.6.9</title>\n</head>\n<body>\t<h1>Sexp Output - Build 3.6.9</h1>\n";
// The leading </dl> closes the outer list that the reference opens before its first category.
static const char SEXP_FOOTER[] = "</dl></body>\n</html>\n";

// Only the frame of the page is compared, because the body follows the game's real operator
// tables; the layout of the body is checked with small made-up tables in the last test.
TEST_F(CmdlineTest, OutputSexpsWritesTheReferenceFromTheMissionLanguage)
{
    testutil::TempDir cwd;
    {
        ScopedCwd in(cwd.path());
        EXPECT_FALSE(parse_cmdline("-output_sexps "));
    }
    std::string html = read_file(cwd.file("sexps.html"));
    // Ensures that header and footer cannot overlap and that the subtraction used to find the
    // footer does not go below zero.
    ASSERT_GE(html.size(), sizeof(SEXP_HEADER) - 1 + sizeof(SEXP_FOOTER) - 1);
    EXPECT_EQ(html.substr(0, sizeof(SEXP_HEADER) - 1), SEXP_HEADER);
    EXPECT_EQ(html.substr(html.size() - (sizeof(SEXP_FOOTER) - 1)), SEXP_FOOTER);
}

// Takes the place of the game's own lookup, so the test decides which operator sits where. -1
// means no subcategory, and such an operator is listed directly under its category.
static int test_subcategory_of(int value)
{
    switch (value) {
    case 0x9a0:
        return 0x901;
    case 0x9b0:
        return 0x90a;
    default:
        return -1;
    }
}

TEST(CmdlineSexpReference, LayoutOfCategoriesSubcategoriesAndEntries)
{
    // Each operator stands for one path through the writer: one with help and no subcategory, one
    // with two help texts, one whose category is not in the menu, one in a subcategory without
    // help, one directly in a category that has subcategories, and one outside the categories
    // altogether.
    const sexp_operator operators[] = {
        {"+", 0x700, 2, INT_MAX},      {"change-iff", 0x9a0, 2, 3}, {"is-goal-true", 0x400, 1, 1},
        {"hud-disable", 0x9b0, 1, 1}, {"do-nothing", 0x9c0, 0, 0}, {"oddity", 0x2000, 0, 1},
    };
    const sexp_menu categories[] = {{"Arithmetic", 0x700}, {"Change", 0x900}};
    const sexp_menu subcategories[] = {{"AI and IFF", 0x901}, {"Hud", 0x90a}};
    // The value 0x9a0 occurs twice, and each text yields an entry of its own. The line ends check
    // that "\r\n" keeps its carriage return and that a <br> is placed after every newline.
    const sexp_help_text help[] = {
        {0x700, "Plus\r\n\tAdds.\r\n"},
        {0x9a0, "first"},
        {0x9a0, "second\nline"},
    };
    // Each array is followed by its count, so both must be changed together when a row is added.
    cmdline_sexp_tables tables = {operators, 6, categories, 2, subcategories, 2, help, 3, test_subcategory_of};

    testutil::TempDir dir;
    FILE *fp = fopen(dir.file("sexps.html").c_str(), "wt");
    ASSERT_NE(fp, nullptr);
    cmdline_write_sexp_reference(tables, fp);
    // Closed before the file is read back, since buffered output may not have reached it yet.
    fclose(fp);

    std::string expected = SEXP_HEADER;
    // The table of contents. Link targets are the values in decimal: 0x700 is 1792, 0x900 is 2304,
    // 0x901 is 2305 and 0x90a is 2314. Arithmetic has no subcategories and so gets no nested
    // entries.
    expected += "<dl><dt><a href=\"#1792\">Arithmetic</a></dt><dt><a href=\"#2304\">Change</a></dt>"
                "<dd><a href=\"#2305\">AI and IFF</a></dd><dd><a href=\"#2314\">Hud</a></dd></dl>";
    expected += "<dl>";
    // Help text replaces the argument counts, so the INT_MAX given as the upper limit of "+" never
    // appears.
    expected += "<dt id=\"1792\"><h2>Arithmetic</h2></dt>\n<dd><dl>"
                "<dt><b>+</b></dt>\n<dd>Plus\r\n<br>\tAdds.\r\n<br></dd>\n"
                "</dl></dd>";
    // Subcategories come first, and operators without one follow after them, so do-nothing is
    // last. Operators without help text get a line with their argument counts instead.
    expected += "<dt id=\"2304\"><h2>Change</h2></dt>\n<dd><dl>"
                "<dt id=\"2305\"><h3>AI and IFF</h3></dt>\n<dd><dl>"
                "<dt><b>change-iff</b></dt>\n<dd>first</dd>\n"
                "<dt><b>change-iff</b></dt>\n<dd>second\n<br>line</dd>\n"
                "</dl></dd>"
                "<dt id=\"2314\"><h3>Hud</h3></dt>\n<dd><dl>"
                "<dt><b>hud-disable</b></dt>\n<dd>Min arguments: 1, Max arguments: 1</dd>\n"
                "</dl></dd>"
                "<dt><b>do-nothing</b></dt>\n<dd>Min arguments: 0, Max arguments: 0</dd>\n"
                "</dl></dd>";
    // oddity belongs to no category and is printed after the last of them. is-goal-true is
    // expected nowhere: its category, 0x400, is not in the menu passed in, so it is left out.
    expected += "<dt><b>oddity</b></dt>\n<dd>Min arguments: 0, Max arguments: 1</dd>\n";
    expected += SEXP_FOOTER;
    EXPECT_EQ(read_file(dir.file("sexps.html")), expected);
}
