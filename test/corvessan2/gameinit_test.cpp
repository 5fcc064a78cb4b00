// Start-up and shutdown of the game: the built program run as a child
// process in temporary folders, and the pieces of process main, game main and
// game initialisation called directly (in a child when they touch the
// process: working folder, file layer, exit).
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "model/model.h"
#include "network/multi_validate.h"
#include "osapi/osalert.h"
#include "osapi/osapi.h"
#include "osapi/osregistry.h"
#include "support/sdl_input.h"
#include "support/test_util.h"
#include "tracker/tracker.h"
#include "corvessan2/builtinmissions_internal.h"
#include "corvessan2/gameinit_internal.h"
#include "tracker/tracker_internal.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using testutil::ChildResult;
using testutil::TempDir;
using testutil::file_exists;
using testutil::read_file;
using testutil::run_in_child;
using testutil::write_file;

namespace {

// Path below the home folder, without a leading or trailing slash. ProgramRun::user() and the
// tests that write cv2_core.ini themselves put their own slashes around it, and the blank in the
// name is part of the path.
const char *const USER_FOLDER = "Library/MRV Zorevoze";

// The files the program cannot start without: the two pointer animations,
// one frame each at one frame per second, written by our animation writer,
// a "sounds.tbl" with no game or interface rows and empty flyby rows for
// the built-in species, a "weapons.tbl" of one laser, a "ships.tbl" of one
// class, an "ai.tbl" with one AI class, a "rank.tbl" of one rank and a
// "medals.tbl" of one medal and an "icons.tbl" naming no briefing icons for
// the three built-in species.
const char *const START_UP_WEAPONS_TBL =
    "#Primary Weapons\n$Name: Test Laser\n$Damage: 5\n#End\n$Player Weapon Precedence: ( \"Test Laser\" )\n";

// Must return void, because the ASSERT_EQ at the end expands to a plain return. The function needs
// the anigen tool to have been built into TEST_BINARY_DIR. Tests that want one table to be absent
// call this first and then delete that file.
void write_start_up_files(const std::string &data_root)
{
    write_file(data_root + "/data/tables/weapons.tbl", START_UP_WEAPONS_TBL);
    write_file(data_root + "/data/tables/ships.tbl", "#Ship Classes\n$Name: Test Ship\n#End\n");
    write_file(data_root + "/data/tables/rank.tbl",
               "[RANK NAMES]\n$Name: Cadet\n$Points: 0\n$Bitmap: rank00\n$Promotion Voice Base: promo00\n"
               "$Promotion Text:\nWelcome.\n$end_multi_text\n#End\n");
    write_file(data_root + "/data/tables/medals.tbl", "#Medals\n$Name: Star\n$Bitmap: star.pcx\n#End\n");
    write_file(data_root + "/data/tables/ai.tbl",
               "#AI Classes\n$Name: Pilot\n$accuracy: 0.5, 0.5, 0.5, 0.5, 0.5\n$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
               "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n#End\n");
    write_file(data_root + "/data/tables/sounds.tbl",
               "#Game Sounds Start\n#Game Sounds End\n#Interface Sounds Start\n#Interface Sounds End\n"
               "#Flyby Sounds Start\n$Holmar: 0 empty\n$Holmar: 1 empty\n$Olmaran: 0 empty\n$Olmaran: 1 empty\n"
               "$Kethra: 0 empty\n$Kethra: 1 empty\n#Flyby Sounds End\n");
    // Asteroid types: three rocks, then three wreckage types per species.
    std::string asteroids = "#Asteroid Types\n";
    // The order matters: the first kind is the rock and the other three are the species. Four
    // kinds in three sizes give twelve entries, named "Asteroid 0" to "Kethra 2".
    const char *const kinds[] = {"Asteroid", "Holmar", "Olmaran", "Kethra"};
    for (const char *kind : kinds) {
        for (int size = 0; size < 3; size++) {
            // Rocks carry a third model line that wreckage does not. Comparing kind with kinds[0]
            // compares pointers, which works because kind is a copy of an element of that same
            // array.
            asteroids += std::string("$Name: ") + kind + " " + std::to_string(size) +
                         "\n$TOF file1: none\n$TOF file2: none\n" +
                         (kind == kinds[0] ? "$TOF file3: none\n" : "") +
                         "$Detail distance: (0)\n$Max Speed: 1\n$Expl inner rad: 0\n$Expl outer rad: 0\n"
                         "$Expl damage: 0\n$Expl blast: 0\n$Hitpoints: 1\n";
        }
    }
    write_file(data_root + "/data/tables/asteroid.tbl",
               asteroids + "#End\n$Impact Explosion: none\n$Impact Explosion Radius: 0\n");
    std::string icons = "#Start\n";
    // The loop runs 105 times and adds three rows each time, so the table holds 315 rows, all
    // "none".
    for (int i = 0; i < 35 * 3; i++) {
        icons += "$Name: none\n$Name: none\n$Name: none\n";
    }
    write_file(data_root + "/data/tables/icons.tbl", icons + "#End\n");
    for (const char *name : {"cursor", "cursorweb"}) {
        const std::string out = data_root + "/data/interface/" + name + ".ani";
        // Writing an empty file first creates the interface folder, so that anigen finds a place
        // for its output; the tool then replaces the empty file.
        write_file(out, "");
        // One frame at one frame per second gives an animation of one second. The initialisation
        // test below depends on it when it expects frames=1 and total=1.0 for the pointer.
        const ChildResult r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/anigen",
                                                    {"-o", out, "--fps", "1", "--pattern", "square", "--size", "8x8",
                                                     "--frames", "1"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
}

// False for a path that does not exist as well as for one that is not a folder, so callers can
// poll with it while the folder is still being made.
bool is_dir(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One run of the built program: a home folder, a data root and a working
// folder, all temporary.
class ProgramRun {
public:
    // Only the data and working folders are created here, by way of their .keep files. The home
    // folder is left out on purpose of the checks: the program has to make it, and
    // run_until_started() takes its appearance as the sign of a start.
    ProgramRun() : home_(dir_.path() + "/home"), data_(dir_.path() + "/data"), work_(dir_.path() + "/work")
    {
        write_file(data_ + "/.keep", "");
        write_file(work_ + "/.keep", "");
        write_start_up_files(data_);
    }

    // Runs the program to its end and collects its status, output and error text. Suited to
    // options that make the program quit by themselves; a run that loops needs run_until_started()
    // instead.
    ChildResult run(const std::vector<std::string> &args, std::map<std::string, std::string> env = {},
                    int timeout_s = 60) const
    {
        // emplace() does nothing when the key is already there, so a value passed in by the caller
        // wins over these defaults. The dummy drivers let the program run on a machine without a
        // screen or sound device.
        env.emplace("HOME", home_);
        env.emplace("CV2_DATA_ROOT", data_);
        env.emplace("SDL_VIDEODRIVER", "dummy");
        env.emplace("SDL_AUDIODRIVER", "dummy");
        return testutil::run_program(testutil::game_program_path(), args, env, work_, timeout_s);
    }

    // A program that runs until it is ended: started in the background, given
    // up to two minutes to make the user folder (a loaded machine can make
    // start-up slow), left to run two more seconds, then killed. Its
    // standard output and error are both in out.
    ChildResult run_until_started(const std::vector<std::string> &args) const
    {
        const std::map<std::string, std::string> env = {{"HOME", home_},
                                                        {"CV2_DATA_ROOT", data_},
                                                        {"SDL_VIDEODRIVER", "dummy"},
                                                        {"SDL_AUDIODRIVER", "dummy"}};
        const std::string log = dir_.path() + "/run.log";
        char cwd[4096];
        // start_program_logged() is given no working folder, so the test process itself moves
        // there and the child inherits it. The old folder is saved first and restored right after
        // the start, or relative paths in later tests would resolve against a temporary folder.
        if (!getcwd(cwd, sizeof(cwd)) || chdir(work_.c_str()) != 0) {
            throw std::runtime_error("cannot enter the working folder");
        }
        const int pid = testutil::start_program_logged(testutil::game_program_path(), args, env, log);
        if (chdir(cwd) != 0) {
            throw std::runtime_error("cannot leave the working folder");
        }
        int status = 0;
        bool ended = false;
        // Waits in steps of 100000 microseconds, a tenth of a second, so 1200 steps are 120
        // seconds and 20 steps are 2 seconds. The status and ended variables are shared by
        // reference: once the first call has seen the child end, the second call falls straight
        // through its loop.
        auto poll_for = [&](int tenths, bool until_started) {
            for (int i = 0; i < tenths && !ended; i++) {
                // With WNOHANG, waitpid() returns 0 while the child still runs and its pid once it
                // has ended. That second answer also reaps the child and comes only once, which is
                // why it is kept in ended.
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    ended = true;
                } else if (until_started && is_dir(user(""))) {
                    return;
                } else {
                    usleep(100000);
                }
            }
        };
        poll_for(1200, true);
        poll_for(20, false);
        // A child that has been reaped must not be signalled, since its pid may belong to another
        // process by then. After SIGKILL the second waitpid() blocks until the child is gone, so
        // status is filled in on both paths.
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        // Just one of the two fields is set. A program still running at the end was killed, so
        // signal is non-zero and exit_status keeps its initial value, which a test below expects
        // to be -1; a program that quit by itself has its status and no signal.
        ChildResult r;
        if (WIFEXITED(status)) {
            r.exit_status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            r.signal = WTERMSIG(status);
        }
        r.out = read_file(log);
        return r;
    }

    std::string home(const std::string &rel = "") const { return rel.empty() ? home_ : home_ + "/" + rel; }
    // With an empty rel the result ends in a slash, which is_dir() accepts: stat() then succeeds
    // only if the name before the slash is a folder.
    std::string user(const std::string &rel) const { return home(std::string(USER_FOLDER) + "/" + rel); }
    std::string data(const std::string &rel) const { return data_ + "/" + rel; }
    std::string work(const std::string &rel) const { return work_ + "/" + rel; }

private:
    // Members are initialised in the order of declaration, not in that of the constructor's list.
    // dir_ has to stay first, because the three paths are built from dir_.path().
    TempDir dir_;
    std::string home_, data_, work_;
};

// Calls the flag file writer in the test process to get the bytes expected from the program's own
// run.
std::string flag_file_bytes()
{
    TempDir dir;
    const std::string path = dir.file("flags.lch");
    EXPECT_TRUE(cmdline_write_flag_file(path.c_str()));
    return read_file(path);
}

int file_mode(const std::string &path)
{
    struct stat st;
    // The mask keeps the permission bits together with the set-id and sticky bits and drops the
    // file type. -1 stands for a failed stat() and cannot equal a masked mode.
    return stat(path.c_str(), &st) == 0 ? (int)(st.st_mode & 07777) : -1;
}

// Reflected CRC-32 (0xEDB88320), register from 0, no final complement.
uint32_t crc_table(int i)
{
    // Works out entry i of the usual 256-entry table on demand: eight shifts, one for each bit,
    // with the polynomial folded in whenever a 1 falls out. Entry 0 is 0.
    uint32_t c = (uint32_t)i;
    for (int k = 0; k < 8; k++) {
        c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c;
}

uint32_t crc_of(const std::string &bytes)
{
    // Starting from 0 means that empty input has the checksum 0. The "empty font" case of the
    // language test is built on this.
    uint32_t c = 0;
    for (unsigned char b : bytes) {
        c = (c >> 8) ^ crc_table((int)((c ^ b) & 0xff));
    }
    return c;
}

// Four bytes that, appended to text, make its CRC-32 equal target.
std::string forge_crc(const std::string &text, uint32_t target)
{
    // Maps the top byte of a table entry back to its index. For this polynomial the 256 top bytes
    // are all different, so every slot gets filled and the step backwards has one answer.
    int by_top[256];
    for (int i = 0; i < 256; i++) {
        by_top[crc_table(i) >> 24] = i;
    }
    int idx[4];
    uint32_t c = target;
    // Walks the register back from target. One forward step gives (c >> 8) ^ entry, and the top
    // byte of c >> 8 is 0, so the top byte of the result comes from the entry alone and names its
    // index. Undoing the step leaves the low byte unknown, but four steps look at top bytes only,
    // which are still known.
    for (int k = 3; k >= 0; k--) {
        idx[k] = by_top[c >> 24];
        c = (c ^ crc_table(idx[k])) << 8;
    }
    std::string out = text;
    // Runs forward from the real checksum of the text and picks each byte so that the step uses
    // the index found above. After four steps the old register has been shifted out completely, so
    // the result is target whatever the text was.
    c = crc_of(text);
    for (int k = 0; k < 4; k++) {
        out += (char)((idx[k] ^ c) & 0xff);
        c = (c >> 8) ^ crc_table(idx[k]);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- the program

TEST(GameProgram, GetFlagsWritesTheFlagFileAndExitsWithOne)
{
    ProgramRun p;
    const ChildResult r = p.run({"-get_flags"});
    EXPECT_EQ(r.exit_status, 1) << r.err;
    const std::string written = read_file(p.work("flags.lch"));
    // The size is pinned on its own because the comparison that follows takes its expected bytes
    // from the flag writer itself. A change that alters the length of the file has to be matched
    // here.
    EXPECT_EQ(written.size(), 22193u);
    EXPECT_EQ(written, flag_file_bytes());
    // The program stopped before initialising: no settings were written.
    EXPECT_FALSE(file_exists(p.user("cv2_core.ini")));
}

TEST(GameProgram, OutputSexpsWritesTheReferenceAndExitsWithOne)
{
    ProgramRun p;
    const ChildResult r = p.run({"-output_sexps"});
    EXPECT_EQ(r.exit_status, 1) << r.err;
    const std::string html = read_file(p.work("sexps.html"));
    // rfind() with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The same test for a prefix is used further down.
    EXPECT_EQ(html.rfind("<html>", 0), 0u) << html.substr(0, 80);
    EXPECT_FALSE(file_exists(p.user("cv2_core.ini")));
}

TEST(GameProgram, UnknownOptionExitsWithZeroWithoutInitialising)
{
    ProgramRun p;
    // The first option is a known one, so the message has to name the second and not simply the
    // first argument. Status 0 sets this ending apart from the status 1 of the runs that write a
    // reference file.
    const ChildResult r = p.run({"-window", "-nonsense"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.err.find("Unknown Command"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Unrecognized command line parameter, \"-nonsense\", continue?"), std::string::npos) << r.err;
    // An initialised (windowed) start writes the default video setting.
    EXPECT_FALSE(file_exists(p.user("cv2_core.ini")));
    EXPECT_EQ(r.out, "");
}

// Checks that options are read from both places, and that those lines are treated like arguments:
// a known option acts and an unknown one stops the run. None of the cases passes an argument, so
// the effect can come only from the file. The lines appear with and without a final newline.
TEST(GameProgram, OptionsFilesOfTheDataRootAndTheUserFolder)
{
    struct Case {
        const char *name;
        const char *bundle_line;  // data/cmdline_cvo.cfg under the data root, null none
        const char *user_file;    // name of the user options file, null none
        const char *user_line;
        std::vector<std::string> args;
        int status;
        bool flags_written;
        const char *err_part;  // expected in stderr, null none
    };
    const Case cases[] = {
        {"user file asks for the flag file", nullptr, "cmdline_cvo.cfg", "-get_flags\n", {}, 1, true, nullptr},
        {"older user file name", nullptr, "cmdline.cfg", "-get_flags\n", {}, 1, true, nullptr},
        {"bundle file asks for the flag file", "-get_flags", nullptr, nullptr, {}, 1, true, nullptr},
        {"unknown option in the bundle file", "-fps -bogus_one", nullptr, nullptr, {}, 0, false, "\"-bogus_one\""},
        {"unknown option in the user file", nullptr, "cmdline_cvo.cfg", "-bogus_two", {}, 0, false, "\"-bogus_two\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new set of folders for each case: a flags.lch or an options file left over from the
        // case before would otherwise decide the result.
        ProgramRun p;
        if (c.bundle_line) {
            write_file(p.data("data/cmdline_cvo.cfg"), c.bundle_line);
        }
        if (c.user_file) {
            write_file(p.user(std::string("data/") + c.user_file), c.user_line);
        }
        const ChildResult r = p.run(c.args);
        EXPECT_EQ(r.exit_status, c.status) << r.err;
        EXPECT_EQ(file_exists(p.work("flags.lch")), c.flags_written);
        if (c.err_part) {
            EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
        }
    }
}

// A standalone server has no window and no menu to quit from: it runs its
// loop until it is ended from outside (the ordinary quit through the first
// screen is checked on a real window by the end-to-end test).
TEST(GameProgram, StandaloneFromTheUserOptionsFileRunsItsLoop)
{
    ProgramRun p;
    write_file(p.user("data/cmdline_cvo.cfg"), "-standalone\n");
    const ChildResult r = p.run_until_started({});
    // A signal here is the SIGKILL of run_until_started(), which shows that the program was still
    // in its loop. If the option in the file had been ignored or refused, the program might have
    // quit, and the message then gives its status and output.
    EXPECT_NE(r.signal, 0) << "ended by itself: " << r.exit_status << " " << r.out;
    EXPECT_EQ(r.out, "");
}

TEST(GameProgram, StandaloneRunsItsLoopUntilItIsEnded)
{
    ProgramRun p;
    const ChildResult r = p.run_until_started({"-standalone"});
    EXPECT_NE(r.signal, 0);
    EXPECT_EQ(r.exit_status, -1);
    EXPECT_EQ(r.out, "");
    // Needed besides the signal check: a program that hung before making its folder would be
    // killed after the two minutes too, and would show the same signal.
    EXPECT_TRUE(is_dir(p.user("")));
}

TEST(GameProgram, MissionChecksumRunWritesTheListAndQuits)
{
    ProgramRun p;
    write_file(p.data("data/missions/alpha.cv2"), "abc");
    // The comparison below covers the whole text of the list, so a line for this file would make
    // it fail: only the mission may appear. The list is looked for in the data root, not in the
    // working folder.
    write_file(p.data("data/missions/notes.txt"), "not a mission");
    const ChildResult r = p.run({"-standalone", "-missioncrcs"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(read_file(p.data("CV2MissionsCRCs.txt")),
              "# alpha.cv2\t:\t3395655888\n"
              "INSERT INTO Missions SET FileName=\"alpha.cv2\", CRC32=\"3395655888\", Mod=\"\";\n\n");
}

TEST(GameProgram, TableChecksumRunListsAtMostFiftyTablesWithTheModName)
{
    ProgramRun p;
    // These 51 tables and the 8 written at start-up make 59, more than the limit of 50. Whatever
    // order they are listed in, at least 50 - 8 = 42 of those listed hold "abc", so the checksum
    // looked for at the end must occur.
    for (int i = 0; i < 51; i++) {
        write_file(p.data("data/tables/t" + std::to_string(100 + i) + ".tbl"), "abc");
    }
    // The mod name tests two things at once: its trailing slash is dropped, and its quote comes
    // out with a backslash in the statement.
    const ChildResult r = p.run({"-standalone", "-tablecrcs", "-mod", "my\"mod/"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    const std::string text = read_file(p.data("CV2TablesCRCs.txt"));
    size_t statements = 0;
    // The start-up tables of the tree count as well.
    for (size_t at = text.find("INSERT INTO cvtables SET FileName=\""); at != std::string::npos;
         at = text.find("INSERT INTO cvtables SET FileName=\"", at + 1)) {
        statements++;
    }
    EXPECT_EQ(statements, 50u);
    EXPECT_NE(text.find("CRC32=\"3395655888\", Mod=\"my\\\"mod\";\n\n"), std::string::npos) << text.substr(0, 300);
}

TEST(GameProgram, ModelStatisticsRunWritesItsFile)
{
    ProgramRun p;
    // The smallest model our generator writes: one submodel "hull".
    write_file(p.data("data/models/hull.tof"), "");  // makes the folders
    const ChildResult made = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/tofgen",
                                                   {std::string(TEST_DATA_DIR) + "/tools/minimal.tofd", "-o",
                                                    p.data("data/models/hull.tof")});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    const ChildResult r = p.run({"-standalone", "-tofspew"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    ASSERT_TRUE(file_exists(p.data("tofspew.txt")));
    const std::string spew = read_file(p.data("tofspew.txt"));
    // The heading is the file name without its extension. The face count is left out of the
    // comparison, so only the layout around it is fixed here.
    EXPECT_EQ(spew.rfind("hull\nRAW\nSubmodel hull total : ", 0), 0u) << spew;
    EXPECT_NE(spew.find("LOD 0\nSubmodel hull total : "), std::string::npos) << spew;
}

TEST(GameProgram, UserFolderIsMadeAtEveryMissingLevelWithMode0755)
{
    ProgramRun p;
    // The child inherits this mask. Under a stricter one, such as 077, a folder asked for with
    // 0755 would come out as 0700 and the check of the mode would fail for a reason outside the
    // program.
    umask(022);
    // A home folder that does not exist yet, longer than any fixed path
    // buffer of the start-up.
    std::string deep = p.home("a");
    // Ten parts of 7 characters and thirty of 8 add 310 characters, so the path is over 300
    // however short the temporary folder's own path is.
    for (int i = 0; i < 40; i++) {
        deep += "/level" + std::to_string(i);
    }
    ASSERT_GT(deep.size(), 300u);
    const ChildResult r = testutil::run_program(testutil::game_program_path(), {"-get_flags"},
                                                {{"HOME", deep}, {"CV2_DATA_ROOT", p.data("")}}, p.work(""));
    EXPECT_EQ(r.exit_status, 1) << r.err;
    // Climbs one level at a time by cutting at the last slash, from the user folder up to "a", and
    // stops at p.home(), whose length is the bound. That makes 43 folders: two for USER_FOLDER,
    // forty levels and "a". They exist although "-get_flags" ends the run before any settings are
    // written.
    for (std::string level = deep + "/" + USER_FOLDER; level.size() > p.home().size();
         level = level.substr(0, level.rfind('/'))) {
        ASSERT_TRUE(is_dir(level)) << level;
        EXPECT_EQ(file_mode(level), 0755) << level;
    }
}

TEST(GameProgram, VideoSettingBelowTheMinimumStopsWithTheAlert)
{
    ProgramRun p;
    // The text itself is well formed, so it gets past the parser and is refused for its size. That
    // is why the entry is kept, unlike the unreadable one in the next test.
    write_file(p.user("cv2_core.ini"), "[Default]\nVideocardCv2core=OGL -(800x600)x16 bit\n\n");
    const ChildResult r = p.run({});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error initializing graphics\nThe minimum video resolution is 1024x768, but the current "
                         "setting is below that minimum."),
              std::string::npos)
        << r.err;
    // The setting is left as it was.
    EXPECT_NE(read_file(p.user("cv2_core.ini")).find("(800x600)"), std::string::npos);
}

TEST(GameProgram, UnreadableVideoSettingIsReplacedByTheDefaultNamingTheRealFile)
{
    ProgramRun p;
    write_file(p.user("cv2_core.ini"), "[Default]\nVideocardCv2core=garbage\n\n");
    const ChildResult r = p.run({});
    EXPECT_EQ(r.exit_status, 1);
    const std::string expected = std::string("Error initializing graphics: Can't understand 'VideocardCv2core' "
                                             "registry entry!\n\n"
                                             "The default video entry is now in place.  Please try running the "
                                             "game again...\n"
                                             "(edit ") +
                                 p.user("cv2_core.ini") + " to change from default resolution)\n";
    EXPECT_EQ(r.err, expected);
    // The default put in place is 1024x768, which the minimum allows, so the next start does not
    // run into the alert of the test above.
    EXPECT_NE(read_file(p.user("cv2_core.ini")).find("VideocardCv2core=OGL -(1024x768)x16 bit\n"),
              std::string::npos);
}

// ---------------------------------------------------------------- process main

namespace {

std::string Joined_text;
int Main_calls = 0;

int remember_text(const char *cmdline)
{
    Main_calls++;
    Joined_text = cmdline;
    // A value that differs from 0 and from the 1 given for an escaped exception, so the test can
    // tell that the result of main was passed through.
    return 7;
}

int throw_from_main(const char *)
{
    throw std::runtime_error("escaped");
}

// Throws something that is not derived from std::exception, so a handler for that class alone
// would not catch it.
int throw_int_from_main(const char *)
{
    throw 3;
}

}  // namespace

TEST(ProcessMain, ArgumentsAreJoinedEachFollowedByOneBlank)
{
    struct Case {
        std::vector<std::string> args;
        const char *joined;
    };
    // The blanks follow the arguments rather than separate them, so a single empty argument still
    // yields one blank. An argument with a blank inside is not quoted: "a b" can no longer be told
    // from two arguments once it is joined.
    const Case cases[] = {
        {{}, ""},
        {{"-window", "-fps"}, "-window -fps "},
        {{"-mod", "a b"}, "-mod a b "},
        {{""}, " "},
    };
    testutil::ScopedHome home;
    for (const Case &c : cases) {
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>("zorevoze"));
        for (const std::string &a : c.args) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        Main_calls = 0;
        // argv also holds the closing null, which argc must not count: two options make four
        // elements and an argc of 3. The program's name is counted but does not appear in the
        // joined text.
        EXPECT_EQ(process_run((int)argv.size() - 1, argv.data(), remember_text), 7);
        EXPECT_EQ(Main_calls, 1);
        EXPECT_EQ(Joined_text, c.joined);
        EXPECT_STREQ(exe_path, "zorevoze");
    }
}

TEST(ProcessMain, EscapedExceptionGivesTheMessageAndStatusOne)
{
    testutil::ScopedHome home;
    // Both functions must give the same text, so the message cannot depend on what was thrown;
    // "escaped" does not show up. Running in a child means that an exception that was not caught
    // would end the child and not the test program.
    for (auto *fn : {throw_from_main, throw_int_from_main}) {
        const ChildResult r = run_in_child([fn] {
            char name[] = "zorevoze";
            char *argv[] = {name, nullptr};
            exit(process_run(1, argv, fn));
        });
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.err, "Caught exception in main()!\n");
    }
}

// Stands in for the game's window: says what it was asked to show, and
// answers.
int report_alert_frame(const os_alert_view *view, os_alert_rect *rects)
{
    printf("box \"%s\" \"%s\" [%s]\n", view->title, view->text, view->buttons[0]);
    // The view has one button, so one rectangle is filled in. The Return key is queued from inside
    // the frame because the alert waits for an answer; SDL copies the event, so a local variable
    // will do. The test expects a single box line, so the alert has to close after this one frame.
    rects[0] = {0, 0, 10, 10};
    SDL_Event enter = testutil::key_press_event(SDLK_RETURN);
    SDL_PushEvent(&enter);
    return 1;
}

TEST(ProcessMain, AnEscapedExceptionIsShownInTheWindowToo)
{
    testutil::ScopedHome home;
    const ChildResult r = run_in_child([] {
        // The queue that report_alert_frame() pushes its key into belongs to SDL, so the dummy
        // video has to be up before the alert is shown.
        testutil::DummyVideo video;
        os_alert_set_window(report_alert_frame);
        char name[] = "zorevoze";
        char *argv[] = {name, nullptr};
        const int result = process_run(1, argv, throw_from_main);
        fflush(stdout);
        exit(result);
    });
    EXPECT_EQ(r.exit_status, 1);
    // The terminal's text as it always was; the window's box with it.
    EXPECT_EQ(r.err, "Caught exception in main()!\n");
    EXPECT_EQ(r.out, "box \"Error\" \"Caught exception in main()!\" [Exit]\n");
}

TEST(ProcessMain, PsnArgumentsAreDropped)
{
    // macOS can pass such an argument to a program started from the Finder. What counts is the
    // beginning "-psn", so the bare "-psn" goes as well, while "-ps" is too short and stays. Six
    // arguments become four, moved up within the same array.
    char a0[] = "zorevoze", a1[] = "-psn_0_12345", a2[] = "-window", a3[] = "-psn", a4[] = "-fps", a5[] = "-ps";
    char *argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
    const int argc = process_drop_psn_args(6, argv);
    ASSERT_EQ(argc, 4);
    EXPECT_STREQ(argv[0], "zorevoze");
    EXPECT_STREQ(argv[1], "-window");
    EXPECT_STREQ(argv[2], "-fps");
    EXPECT_STREQ(argv[3], "-ps");
    // The null that ends the array has to move up with the arguments, since code that walks argv
    // may rely on it instead of on argc.
    EXPECT_EQ(argv[4], nullptr);
}

TEST(ProcessMain, UserFolderNeedsAHomeFolder)
{
    // HOME is removed in a child, so that the tests that follow in this process still have theirs.
    const ChildResult r = run_in_child([] {
        unsetenv("HOME");
        exit(game_make_user_folder() == -1 ? 0 : 1);
    });
    EXPECT_EQ(r.exit_status, 0);
}

// ---------------------------------------------------------------- initialisation pieces

TEST(GameInitPieces, DataRootOfAnApplicationBundleIsTheFolderHoldingIt)
{
    struct Case {
        const char *exe;
        const char *path;  // null: the executable's own folder
    };
    // For a bundle the result is the folder that holds the ".app" with "cv2.exe" added. A relative
    // bundle gives "./cv2.exe", and one directly under the root gives a single slash. In
    // "/home/my.apps/Z.app/..." the earlier "my.apps" must not be taken for the bundle.
    const Case cases[] = {
        {"/Applications/Zorevoze.app/Contents/MacOS/Zorevoze", "/Applications/cv2.exe"},
        {"/home/u/games/Zorevoze.app/Contents/MacOS/Zorevoze", "/home/u/games/cv2.exe"},
        {"Zorevoze.app/Contents/MacOS/Zorevoze", "./cv2.exe"},
        {"/Z.app/Contents/MacOS/Z", "/cv2.exe"},
        // Only a folder whose name ends in ".app" is a bundle.
        {"/home/u/my.apps/bin/zorevoze", nullptr},
        {"/home/u/x.app.d/zorevoze", nullptr},
        {"/home/my.apps/Z.app/Contents/MacOS/Z", "/home/my.apps/cv2.exe"},
        {"/usr/games/zorevoze", nullptr},
        {"zorevoze", nullptr},
        {nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exe ? c.exe : "(null)");
        char *path = game_data_root_path(c.exe);
        if (c.path) {
            ASSERT_NE(path, nullptr);
            EXPECT_STREQ(path, c.path);
        } else {
            EXPECT_EQ(path, nullptr);
        }
        // The caller owns the returned string and frees it with mem_free(). The cases without a
        // bundle pass null here.
        mem_free(path);
    }
    // A long path is kept whole.
    const std::string folder = "/" + std::string(300, 'x');
    char *path = game_data_root_path((folder + "/Z.app/Contents/MacOS/Z").c_str());
    EXPECT_EQ(std::string(path), folder + "/cv2.exe");
    mem_free(path);
}

TEST(GameInitPieces, FrameRateCapFromTheSetting)
{
    // Values from 16 to 119 are taken as they are, and everything else becomes 120, including 0.
    // The last case would be -1 as a signed number, so it checks that a huge setting is not taken
    // for a small one.
    const std::pair<uint, int> cases[] = {{16, 16}, {119, 119}, {60, 60}, {15, 120}, {120, 120}, {0, 120},
                                          {0xFFFFFFFFu, 120}};
    for (const auto &c : cases) {
        EXPECT_EQ(game_framerate_cap_from_setting(c.first), c.second) << c.first;
    }
}

TEST(GameInitPieces, VideoSettingParseAndMinimum)
{
    struct Case {
        const char *text;
        int ok, w, h, d;
    };
    // Size and depth must both be there, with the size in brackets. The words in front do not
    // matter, as the third case shows, though it has the same five characters before the bracket
    // as "OGL -". Parsing does not judge the size: 800x600 succeeds here and is refused only by
    // the check of the minimum below.
    const Case cases[] = {
        {"OGL -(1024x768)x16 bit", 1, 1024, 768, 16},
        {"OGL -(1280x1024)x32 bit", 1, 1280, 1024, 32},
        {"XXXXX(800x600)x32", 1, 800, 600, 32},
        {"OGL -(1024x768)", 0, 0, 0, 0},
        {"OGL -1024x768x16", 0, 0, 0, 0},
        {"OGL", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        int w = 0, h = 0, d = 0;
        EXPECT_EQ(game_parse_video_setting(c.text, &w, &h, &d), c.ok);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(d, c.d);
    }
    EXPECT_FALSE(game_video_mode_allowed(800, 600));
    EXPECT_FALSE(game_video_mode_allowed(1023, 767));
    // One side that reaches its minimum is enough: 1024x600 and 800x768 both pass. A mode is
    // refused only when the width is below 1024 and the height is below 768, as with 1023x767.
    EXPECT_TRUE(game_video_mode_allowed(1024, 600));
    EXPECT_TRUE(game_video_mode_allowed(800, 768));
    EXPECT_TRUE(game_video_mode_allowed(1024, 768));
}

TEST(GameInitPieces, LanguageFromTheFontChecksum)
{
    struct Case {
        const char *name;
        bool have_font;
        std::string font;
        const char *language_setting;  // null: none
        int language;
    };
    const Case cases[] = {
        {"first language font", true, forge_crc("font data", 0x232a7bb8), nullptr, 0},
        {"second language font", true, forge_crc("other font", 0xbc807c32), nullptr, 1},
        {"unknown font", true, "some other font", nullptr, -1},
        // The two entries without a known checksum must not match a font
        // whose checksum is 0 (an empty file).
        {"empty font", true, "", nullptr, -1},
        {"no font", false, "", nullptr, -1},
        {"setting wins", true, forge_crc("font data", 0x232a7bb8), "German", -1},
    };
    // Checks the forged bytes before they are used, so a mistake in forge_crc() is not mistaken
    // for one in the language detection.
    ASSERT_EQ(crc_of(cases[0].font), 0x232a7bb8u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::ScopedHome home;
        TempDir data;
        // Makes the fonts folder in every case, so that "no font" differs from the others by the
        // font file alone.
        write_file(data.file("data/fonts/.keep"), "");
        if (c.have_font) {
            write_file(data.file("data/fonts/font01.bf"), c.font);
        }
        if (c.language_setting) {
            write_file(home.file(std::string(USER_FOLDER) + "/cv2_core.ini"),
                       std::string("[Default]\nLanguage=") + c.language_setting + "\n\n");
        }
        const std::string root = data.path();
        const ChildResult r = run_in_child([&] {
            setenv("CV2_DATA_ROOT", root.c_str(), 1);
            if (cfile_init(nullptr) != 0) {
                exit(100);
            }
            // An exit status holds only 0 to 255, so the language is moved up by 10: -1, 0 and 1
            // arrive as 9, 10 and 11. The 100 used when the file layer does not start lies outside
            // that range. With a language setting present the answer is -1, even though the font
            // would have given 0.
            exit(game_detect_language() + 10);
        });
        EXPECT_EQ(r.exit_status, c.language + 10) << r.err;
    }
}

// Game initialisation of a standalone server in a child process: everything
// it reads from the settings and what it leaves behind.
TEST(GameInitPieces, StandaloneInitialisationReadsTheSettings)
{
    testutil::ScopedHome home;
    TempDir data;
    write_start_up_files(data.path());
    write_file(home.file(std::string(USER_FOLDER) + "/cv2_core.ini"),
               "[Default]\nLowMem=1\nMaxFPS=60\nSoundDeviceOAL=NO SOUND\nGammaD3D=1.8\n\n"
               "[TQO]\nCV2CoreTQO=1\nLogin=pilot\nSquadName=Red\n\n");
    const std::string root = data.path();
    const ChildResult r = run_in_child([&] {
        setenv("CV2_DATA_ROOT", root.c_str(), 1);
        // The four graphics options are switched on here so that the zeros expected in the output
        // mean something: starting as a standalone server has to turn them off again.
        if (!parse_cmdline("-standalone -spec -glow -env -3dwarp ")) {
            exit(100);
        }
        // A standalone server opens no window: the video layer is started
        // here (dummy driver) only so that the caption the game sets can be
        // read back from it.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE);
        game_init();
        const game_mouse_pointer &ptr = Game_mouse_pointer;
        // The low memory flag, the cap of 60 and the gamma of 1.8 come from the settings file
        // above. 60 lies within the accepted 16 to 119, so it is not replaced by 120.
        printf("low_mem=%d cap=%d nosound=%d nomusic=%d gamma=%.1f\n", low_mem, framerate_cap, Cmdline_nosound,
               Cmdline_nomusic, game_gamma);
        printf("spec=%d glow=%d env=%d warp=%d\n", Cmdline_spec, Cmdline_glow, Cmdline_env, Cmdline_3dwarp);
        // The expected checksum goes with the exact text of START_UP_WEAPONS_TBL, so an edit of
        // that table needs a new number here.
        printf("tables=%d weapons=%d crc=%u\n", tables_checked, weapons_tbl_checksummed, weapons_tbl_checksum);
        printf("tracker=%d login=%s squad=%s id=%d\n", tracker_enabled, tracker_login_name, tracker_squad_name,
               tracker_player_id);
        // The frame number of the pointer depends on what was loaded before it, so only whether it
        // is valid gets printed.
        printf("pointer=%d frames=%d current=%d total=%.1f\n", ptr.first_frame >= 0, ptr.num_frames,
               ptr.current_frame, ptr.total_time);
        char *caption = nullptr;
        char *icon = nullptr;
        // SDL 1.2 hands out pointers to its own strings, so they are not freed here.
        SDL_WM_GetCaption(&caption, &icon);
        printf("machine=%d files=%d caption=%s\n", gameseq_is_running(), cfile_is_initialized(),
               caption ? caption : "(none)");
        // Sends out the lines so far, so that they reach the parent even if the shutdown ends the
        // child abnormally.
        fflush(stdout);
        game_shutdown();
        // Printed after the shutdown to show that the pointer's state was reset to -1, 0 and -1,
        // and does not still refer to frames that are gone.
        printf("after: pointer=%d frames=%d current=%d\n", Game_mouse_pointer.first_frame, Game_mouse_pointer.num_frames,
               Game_mouse_pointer.current_frame);
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(r.out,
              "low_mem=1 cap=60 nosound=1 nomusic=1 gamma=1.8\n"
              "spec=0 glow=0 env=0 warp=0\n"
              "tables=1 weapons=1 crc=4182978485\n"
              "tracker=1 login=pilot squad=Red id=-1\n"
              "pointer=1 frames=1 current=0 total=1.0\n"
              "machine=1 files=1 caption=Merovane: Zorevoze\n"
              "after: pointer=-1 frames=0 current=-1\n");
}

// Start-up builds the script state; with "-output_scripting" it writes the
// scripting reference into the current folder (the file layer has made it
// the data root) and goes on.
TEST(GameInitPieces, ScriptingReferenceIsWrittenForItsOption)
{
    // The second round, without the option, shows that the file is written on request and not by
    // every start. Both rounds expect the same "lua=1", so the script state is there either way
    // and start-up does not stop after writing.
    for (const bool asked : {true, false}) {
        testutil::ScopedHome home;
        TempDir data;
        write_start_up_files(data.path());
        const std::string root = data.path();
        const ChildResult r = run_in_child([&] {
            setenv("CV2_DATA_ROOT", root.c_str(), 1);
            if (!parse_cmdline(asked ? "-standalone -output_scripting " : "-standalone ")) {
                exit(100);
            }
            game_init();
            printf("lua=%d\n", Script_host.lua_flag);
            fflush(stdout);
            game_shutdown();
        });
        EXPECT_EQ(r.exit_status, 0) << r.err;
        EXPECT_EQ(r.out, "lua=1\n");
        if (asked) {
            const std::string html = read_file(data.file("scripting.html"));
            // The whole reference is compared with a stored copy, so a change to what scripts can
            // use needs that copy renewed. The check that follows keeps two empty texts from
            // passing as equal.
            EXPECT_EQ(html, read_file(std::string(TEST_DATA_DIR) + "/lua/scripting.html"));
            EXPECT_FALSE(html.empty());
        } else {
            EXPECT_FALSE(file_exists(data.file("scripting.html")));
        }
    }
}

// The weapon classes cannot be read without their table: start-up ends with
// the parser's message.
TEST(GameInitPieces, MissingWeaponsTableEndsStartUp)
{
    testutil::ScopedHome home;
    TempDir data;
    write_start_up_files(data.path());
    // Removed after the full set has been written, so this table is the only one that start-up
    // cannot find.
    std::remove(data.file("data/tables/weapons.tbl").c_str());
    const std::string root = data.path();
    const ChildResult r = run_in_child([&] {
        setenv("CV2_DATA_ROOT", root.c_str(), 1);
        parse_cmdline("-standalone ");
        game_init();
        // Reached only if game_init() returns. The empty output expected below therefore shows
        // that the process ended inside it, with status 1.
        printf("started\n");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Error: \"weapons.tbl\" not found in the data root (" + root + ")."), std::string::npos)
        << r.err;
}

// ---------------------------------------------------------------- built-in missions

TEST(BuiltinMissions, TableShapeAndLookup)
{
    // ASSERT and not EXPECT: the tests of entry 0 and entry 5 and all the totals below make sense
    // only for a table of this size.
    ASSERT_EQ(builtin_mission_count, 92);
    int multi = 0, single = 0, campaigns = 0, tag2 = 0, tag3 = 0;
    for (int i = 0; i < builtin_mission_count; i++) {
        const builtin_mission_info &m = builtin_mission_table[i];
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(m.flags & BMT_SHIPPED);
        const uint f = m.flags;
        EXPECT_TRUE(f == 0x11 || f == 0x09 || f == 0x03 || f == 0x0b || f == 0x13);
        // The flags are counted separately and overlap: 50, 45 and 2 add up to 97 for 92 entries,
        // so some entries carry more than one of them.
        multi += (f & BMT_MULTI) != 0;
        single += (f & BMT_SINGLE) != 0;
        campaigns += (f & BMT_CAMPAIGN_FILE) != 0;
        tag2 += !strcmp(m.tag, "CORVESSAN2_2");
        tag3 += !strcmp(m.tag, "CORVESSAN2_3");
        // The tag is either empty or one of the two names. With 19 and 22 entries tagged, 51 are
        // left without a tag.
        EXPECT_TRUE(!m.tag[0] || !strcmp(m.tag, "CORVESSAN2_2") || !strcmp(m.tag, "CORVESSAN2_3"));
        const std::string name = m.name;
        const std::string ext = (f & BMT_CAMPAIGN_FILE) ? ".cc2" : ".cv2";
        EXPECT_EQ(name.substr(name.size() - 4), ext);
        // Compares addresses, so the lookup must return the table's own entry. It also proves the
        // names unique: two entries with one name would share a single answer, and one of them
        // would fail here.
        EXPECT_EQ(game_find_builtin_mission(m.name), &m);
    }
    EXPECT_EQ(multi, 50);
    EXPECT_EQ(single, 45);
    EXPECT_EQ(campaigns, 2);
    EXPECT_EQ(tag2, 19);
    EXPECT_EQ(tag3, 22);
    EXPECT_EQ(builtin_mission_table[0].flags & BMT_CAMPAIGN_FILE, (uint)BMT_CAMPAIGN_FILE);

    std::string upper = builtin_mission_table[5].name;
    for (char &ch : upper) {
        // The lookup must ignore case. The cast matters because toupper() is not defined for a
        // negative char.
        ch = (char)toupper((unsigned char)ch);
    }
    EXPECT_EQ(game_find_builtin_mission(upper.c_str()), &builtin_mission_table[5]);
    EXPECT_EQ(game_find_builtin_mission("nowhere.cv2"), nullptr);
    EXPECT_EQ(game_find_builtin_mission(""), nullptr);
    EXPECT_EQ(game_find_builtin_mission(nullptr), nullptr);
}

// ---------------------------------------------------------------- tool runs

namespace {

// Polygons of submodel n: 10 + n.
int fake_polys(int, int submodel)
{
    // Each submodel gets a different count, so a sum shows which ones went into it.
    return 10 + submodel;
}

}  // namespace

TEST(ToolRuns, ModelSectionListsTreesChildrenFirstWithDestroyedFaces)
{
    // Detail 0: hull(0) with children turret(1) and wing(2); wing has a
    // destroyed version wing-destroyed(3) below it, which has a child
    // shard(4). Detail 1: hull-lod1(5) alone.
    submodel_info subs[6] = {};
    const char *names[6] = {"hull", "turret", "wing", "wing-destroyed", "shard", "hull-lod1"};
    for (int i = 0; i < 6; i++) {
        snprintf(subs[i].name, sizeof(subs[i].name), "%s", names[i]);
        // A zero would be a link to submodel 0, so the links have to be set to -1 to mean "none".
        // The tree is then joined through first_child and next_sibling alone; parent stays -1
        // throughout.
        subs[i].parent = subs[i].first_child = subs[i].next_sibling = -1;
    }
    subs[0].first_child = 1;
    subs[1].next_sibling = 2;
    subs[2].first_child = 3;
    subs[3].first_child = 4;
    loaded_model pm = {};
    pm.submodel_count = 6;
    pm.submodels = subs;
    pm.detail_level_count = 2;
    pm.detail_level_roots[0] = 0;
    pm.detail_level_roots[1] = 5;

    TempDir dir;
    const std::string path = dir.file("out.txt");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    game_tofspew_model(fp, "ship", 3, &pm, fake_polys);
    fclose(fp);

    // The first list runs in index order and adds up 10 to 15, which is 75. Under LOD 0 each
    // submodel comes after its children: 11 + 14 + 13 + 12 + 10 = 60. Only the submodel named as
    // destroyed counts as such, not the shard below it, so 13 are destroyed and 60 - 13 = 47
    // remain.
    EXPECT_EQ(read_file(path), "ship\n"
                               "RAW\n"
                               "Submodel hull total : 10 faces\n"
                               "Submodel turret total : 11 faces\n"
                               "Submodel wing total : 12 faces\n"
                               "Submodel wing-destroyed total : 13 faces\n"
                               "Submodel shard total : 14 faces\n"
                               "Submodel hull-lod1 total : 15 faces\n"
                               "Model total 75\n"
                               "BY LOD\n\n"
                               "LOD 0\n"
                               "Submodel turret total : 11 faces\n"
                               "Submodel shard total : 14 faces\n"
                               "Submodel wing-destroyed total : 13 faces\n"
                               "Submodel wing total : 12 faces\n"
                               "Submodel hull total : 10 faces\n"
                               "TOTAL: 60\n"
                               "TOTAL not counting destroyed faces 47\n"
                               "TOTAL destroyed faces 13\n\n"
                               "LOD 1\n"
                               "Submodel hull-lod1 total : 15 faces\n"
                               "TOTAL: 15\n"
                               "TOTAL not counting destroyed faces 15\n"
                               "TOTAL destroyed faces 0\n\n"
                               "------------------------------------------------------------------------\n\n");
}

TEST(ToolRuns, BrokenSubmodelTreeEndsTheWalk)
{
    // A child index outside the table and a sibling loop back to itself.
    submodel_info subs[2] = {};
    snprintf(subs[0].name, sizeof(subs[0].name), "root");
    snprintf(subs[1].name, sizeof(subs[1].name), "loop");
    subs[0].first_child = 1;
    // The table has two entries, so 99 has to be rejected before it is used as an index. The next
    // line makes the second submodel its own sibling, which a walk that simply follows the links
    // would never leave.
    subs[1].first_child = 99;
    subs[1].next_sibling = 1;
    loaded_model pm = {};
    pm.submodel_count = 2;
    pm.submodels = subs;
    pm.detail_level_count = 1;

    TempDir dir;
    const std::string path = dir.file("out.txt");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    game_tofspew_model(fp, "bad", 0, &pm, fake_polys);
    fclose(fp);
    const std::string text = read_file(path);
    // The counts are not checked, since a broken tree has no right total. What matters is that the
    // section is opened and its last line written, which shows that the walk came to an end.
    EXPECT_NE(text.find("LOD 0\n"), std::string::npos);
    EXPECT_NE(text.find("TOTAL destroyed faces 0\n\n"), std::string::npos);
}

TEST(ToolRuns, DatabaseTextIsEscaped)
{
    // Both kinds of quotes, the backslash, the line ends and the character 0x1a get a backslash,
    // as MySQL writes them; other text stays as it is. Null gives an empty string, just as empty
    // text does.
    const std::pair<const char *, const char *> cases[] = {
        {"plain.cv2", "plain.cv2"},
        {"a\"b", "a\\\"b"},
        {"a'b", "a\\'b"},
        {"back\\slash", "back\\\\slash"},
        {"line\nend\r", "line\\nend\\r"},
        {"\x1a", "\\Z"},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(multi_sql_escape(c.first), c.second) << c.first;
    }
    EXPECT_EQ(multi_sql_escape(nullptr), "");
}

TEST(ToolRuns, ModTextLosesOneTrailingSlashAndIsCut)
{
    struct Case {
        std::string cmdline;
        std::string mod;
    };
    // One trailing slash or backslash goes: the third case ends in two backslashes and keeps one.
    // A comma is kept as part of the text, and 200 characters are cut to 127.
    const Case cases[] = {
        {"", ""},
        {"-mod mymod/ ", "mymod"},
        {"-mod mymod\\\\ ", "mymod\\"},
        {"-mod a,b ", "a,b"},
        {"-mod " + std::string(200, 'm') + " ", std::string(127, 'm')},
    };
    testutil::ScopedHome home;
    TempDir data;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cmdline);
        // Parsed options stay in globals, so without the reset the mod of one case would still be
        // there in the next.
        cmdline_reset();
        cmdline_set_data_root(data.path().c_str());
        ASSERT_TRUE(parse_cmdline(c.cmdline.c_str()));
        EXPECT_EQ(multi_spew_mod_text(), c.mod);
    }
    // Puts the globals back, so that later tests see neither the last mod name nor the path of
    // this temporary folder.
    cmdline_reset();
    cmdline_set_data_root(nullptr);
}

TEST(GameProgram, EveryRunWritesTheMultiplayerLogWithBothBanners)
{
    // A headless run that starts the game and shuts it down.
    ProgramRun p;
    const ChildResult r = p.run({"-standalone", "-missioncrcs"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The log lives in the write location of the "data" folder: the user's
    // folder, so instances with separate homes keep separate logs.
    const std::string log = read_file(p.user("data/multi.log"));
    // Only the beginning is compared, because what follows the dash varies from run to run.
    EXPECT_EQ(log.rfind("Corvessan Multi Log - Opened ", 0), 0u) << log;
    EXPECT_NE(log.find("\n----\n----\n----\n\n\n"), std::string::npos) << log;
    // The socket layer's start-up lines, on the default port.
    EXPECT_NE(log.find("~   tsnet_get_ip() reports IP : 0.0.0.0\n"), std::string::npos) << log;
    // The closing banner mirrors the opening one: blank lines and rules come first and the text
    // last, so the two cannot be confused in the search.
    const size_t closing = log.find("\n\n\n----\n----\n----\nCorvessan Multi Log - Closing on ");
    EXPECT_NE(closing, std::string::npos) << log;
    EXPECT_EQ(log.back(), '\n');
}
