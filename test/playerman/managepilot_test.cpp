/*
 * Runs pilot listing, defaults, header checks, deletion, the duplicate popup and the "pilot"
 * console command against real files, then checks the globals and folders they leave behind. Most
 * tests use a fixture that opens a fresh temporary game tree and puts the pilot settings back
 * afterwards. The code under test works through shared globals such as Player, Campaign and the
 * image lists, so each test sets those first, makes its call and then reads them back. Images must
 * be written before they are listed, and a campaign file needs a rescan before it can be loaded.
 * The last test opens the bundled data instead and does its own setup and cleanup.
 */
#include "playerman/pilot_fixture.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"

#include <algorithm>
#include <cstdio>
#include "controlconfig/controlsconfig_internal.h"
#include "cfile/cfile_internal.h"

using pilottest::generate;
using pilottest::PilotFiles;
using pilottest::with;
using testutil::file_exists;
using testutil::write_file;

namespace {

std::string console_text()
{
    std::string out;
    for (const auto &row : Console_text) {
        // A row that fills all its columns may have no terminator, so the length is capped at
        // CONSOLE_COLUMNS.
        out.append(row, strnlen(row, CONSOLE_COLUMNS));
        // The newline keeps rows apart: a phrase split over two rows is not found by a search of
        // the result.
        out += '\n';
    }
    return out;
}

// Cleans up the globals that PilotFiles::TearDown leaves alone, so that no setting, campaign name
// or image list reaches the next test.
class ManagePilots : public PilotFiles {
protected:
    void TearDown() override
    {
        // A null value removes the setting, after which reads give the caller's default again.
        settings_write_string(nullptr, "ComputerSpeed", nullptr);
        Campaign.filename[0] = '\0';
        // The lists name files of a temporary tree that goes away with the test; a zero count
        // empties them.
        Num_pilot_images = 0;
        Num_squad_images = 0;
        PilotFiles::TearDown();
    }
    // Empty files named like images in a players' image folder.
    static void make_images(int path_type, int count, const char *stem)
    {
        // Counts down so that the files are created in reverse name order: a count of 3 writes 02,
        // 01, 00. A list in ascending order then owes nothing to the order of creation.
        for (int i = count - 1; i >= 0; i--) {
            char name[32];
            std::snprintf(name, sizeof(name), "%s%02d.pcx", stem, i);
            write_file(path_of(path_type, name), "not read");
        }
    }
};

TEST_F(ManagePilots, ImageListsHoldAtMostSixtyFourSortedNames)
{
    pilot_list_images();
    pilot_list_squad_images();
    EXPECT_EQ(Num_pilot_images, 0);
    EXPECT_EQ(Num_squad_images, 0);

    make_images(CF_TYPE_PLAYER_IMAGES, 70, "face");
    make_images(CF_TYPE_SQUAD_IMAGES, 3, "wing");
    // Has the wrong extension, so the folder holds four files but the list must hold three.
    write_file(path_of(CF_TYPE_SQUAD_IMAGES, "notes.txt"), "x");
    pilot_list_images();
    pilot_list_squad_images();
    EXPECT_EQ(Num_pilot_images, MAX_PILOT_IMAGES);
    ASSERT_EQ(Num_squad_images, 3);
    // Strictly less also rules out duplicates. Which of the 70 names made it into the list is left
    // open.
    for (int i = 1; i < Num_pilot_images; i++) {
        EXPECT_LT(std::strcmp(Pilot_images[i - 1], Pilot_images[i]), 0) << i;
    }
    // Names are stored without their ".pcx" extension.
    EXPECT_STREQ(Squad_images[0], "wing00");
    EXPECT_STREQ(Squad_images[2], "wing02");
}

TEST_F(ManagePilots, NewPilotFromScratchGetsEveryDefault)
{
    make_images(CF_TYPE_PLAYER_IMAGES, 2, "face");
    // SetUp listed the images while the tree was still empty, so they must be listed again before
    // a default image can be picked.
    pilot_list_images();
    // The values set from here on differ from the defaults checked below, for example
    // mouse_sensitivity 1 against 4, so a field that pilot_new_defaults skipped would show up.
    Control_config[0].key_id = 0x55;
    Joy_axis_binding[0] = 5;
    Hud_settings.radar_range = 0;
    game_skill_level = 4;
    mouse_flight = 1;
    mouse_sensitivity = 1;
    Joy_sensitivity = 1;
    Joy_dead_zone = 1;
    Cutscenes_viewable = 0x7;
    std::strcpy(Campaign.filename, "vesper");
    std::strcpy(Stored_loadout.mission_filename, "m01");
    network_settings.protocol = 2;
    Player->flags = PLAYER_FLAG_IS_MULTI;
    Player->main_hall = 3;
    Player->stats.score = 500;
    Player->stats.kills[4] = 2;
    Player->multi_host_options.kill_limit = 1;
    // The exception: this value has to survive the reset, while kill_limit next to it goes from 1
    // to 9999.
    Player->multi_host_options.skill_level = 2;

    // The second argument 1 resets everything; with 0, as in the clone test, controls, HUD, skill
    // and pilot image stay.
    pilot_new_defaults(Player, 1);
    EXPECT_EQ(Control_config[0].key_id, Control_config[0].key_default);
    EXPECT_EQ(Joy_axis_binding[0], Joy_axis_binding_defaults[0]);
    EXPECT_EQ(Hud_settings.radar_range, 2);
    EXPECT_EQ(Hud_settings.gauge_colors[0].alpha, 144);
    EXPECT_EQ(hud_config_gauge_shown(35), 0);
    EXPECT_NE(hud_config_gauge_shown(34), 0);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    // saved_flags is the copy that goes into the pilot file, so the default has to be in both
    // fields.
    EXPECT_TRUE(Player->saved_flags & PLAYER_FLAG_AUTO_TARGET);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_IS_MULTI);
    EXPECT_EQ(Player->auto_advance, 1);
    EXPECT_EQ(Detail.preset, 2);  // no "ComputerSpeed" setting
    EXPECT_EQ(game_skill_level, 1);
    EXPECT_EQ(mouse_flight, 0);
    EXPECT_EQ(mouse_sensitivity, 4);
    EXPECT_EQ(Joy_sensitivity, 9);
    EXPECT_EQ(Joy_dead_zone, 10);
    EXPECT_STREQ(Player->squad_name, "Unassigned");
    EXPECT_STREQ(Player->squad_image, "");
    EXPECT_EQ(Player->squad_bitmap, -1);
    // Either listed image will do, because the test does not fix which one is picked.
    EXPECT_TRUE(!std::strcmp(Player->pilot_image, "face00") || !std::strcmp(Player->pilot_image, "face01"))
        << Player->pilot_image;
    EXPECT_STREQ(Campaign.filename, "");
    EXPECT_EQ(Player->main_hall, 0);
    EXPECT_EQ(Player->stats.score, 0);
    EXPECT_EQ(Player->stats.kills[4], 0);
    EXPECT_EQ(Player->show_tips, 1);
    EXPECT_EQ(network_settings.protocol, 1);
    EXPECT_EQ(Player->multi_host_options.kill_limit, 9999);
    EXPECT_EQ(Player->multi_host_options.skill_level, 2);  // the netgame defaults keep the skill
    EXPECT_EQ(Player->multi_local_options[0], 5);
    EXPECT_EQ(Player->multi_local_options[1], 2);
    EXPECT_STREQ(Stored_loadout.mission_filename, "");
    EXPECT_EQ(Cutscenes_viewable, 1);
}

TEST_F(ManagePilots, ClonedPilotKeepsItsSettingsButNotItsCareer)
{
    make_single_pilot("Source");
    Player->flags |= PLAYER_FLAG_IS_MULTI;
    Player->main_hall = 2;
    Player->stats.score = 900;
    Player->stats.rank = 5;
    std::strcpy(Player->squad_image, "wing00");
    Cutscenes_viewable = 3;
    // Neither the 1 that make_single_pilot sets nor the 2 of a pilot from scratch, so a 0 after
    // the call can only be the kept value.
    Hud_settings.radar_range = 0;

    pilot_new_defaults(Player, 0);
    EXPECT_EQ(Control_config[0].key_id, 0x30);
    EXPECT_EQ(Hud_settings.radar_range, 0);
    EXPECT_EQ(game_skill_level, 3);
    // The pilot image is kept, while the squad name goes from "Night Owls" back to "Unassigned"
    // and the squad image is emptied.
    EXPECT_STREQ(Player->pilot_image, "face01");
    EXPECT_STREQ(Player->squad_name, "Unassigned");
    EXPECT_STREQ(Player->squad_image, "");
    EXPECT_EQ(Player->stats.score, 0);
    EXPECT_EQ(Player->stats.rank, 0);
    EXPECT_EQ(Player->main_hall, 0);
    EXPECT_EQ(player_is_multi_pilot(Player), 0);
    // Kept at 3; a pilot made from scratch gets 1.
    EXPECT_EQ(Cutscenes_viewable, 3);
}

TEST_F(ManagePilots, ComputerSpeedChoosesTheDetailPreset)
{
    // Numbers are held to 0 to 3, so "7" gives 3 and "-1" gives 0. Text without a number counts as
    // 0; only a missing setting gives 2.
    struct Case {
        const char *setting;  // null: none
        int preset;
    } cases[] = {{nullptr, 2}, {"0", 0}, {"1", 1}, {"3", 3}, {"4", 3}, {"7", 3}, {"-1", 0}, {"fast", 0}};
    // The settings file lives in the user folder, which the game makes at start.
    std::filesystem::create_directories(home_.path() + "/Library/MRV Zorevoze");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "none");
        settings_write_string(nullptr, "ComputerSpeed", c.setting);
        // Checks that the setting was really stored, so that a failed write is not mistaken for a
        // wrong preset.
        EXPECT_STREQ(settings_read_string(nullptr, "ComputerSpeed", "none"), c.setting ? c.setting : "none");
        // Starts from a preset other than the expected one (2 when 1 is expected, otherwise 1), so
        // a match has to come from the call below.
        detail_level_set(c.preset == 1 ? 2 : 1);
        pilot_new_defaults(Player, 1);
        EXPECT_EQ(Detail.preset, c.preset);
    }
}

TEST_F(ManagePilots, HeaderCheckAnswersForEachKindOfFile)
{
    // Must come first: single_json describes the globals as they stand at that moment.
    make_single_pilot("Check");
    const std::string single = pilottest::PilotFiles::single_json();
    // with() appends its keys after those already in the text, and the later of two equal keys
    // counts: rank 0 followed by rank 6 is stored as 6.
    const std::string multi = with(single_json(PILOT_FILE_VERSION_MULTI), "\"multi\":1,\"rank\":6");
    write_file(single_path("Good.pl2"), generate(with(single, "\"rank\":3")));
    write_file(multi_path("Net.plr"), generate(multi));
    // Only a ".plr" exists under this name in the single-player folder, and the check still finds
    // and accepts it.
    write_file(single_path("Earlier.plr"), generate(with(single, "\"version\":241")));
    // A multiplayer pilot in the single-player folder: the result is -1, yet its rank of 0 is
    // handed back.
    write_file(single_path("Wrong.plr"), generate(with(single, "\"version\":241,\"multi\":1")));
    write_file(single_path("Junk.pl2"), "this is not a pilot");
    write_file(single_path("Stale.pl2"), generate(with(single, "\"version\":139")));
    write_file(single_path("Future.pl2"), generate(with(single, "\"version\":243")));
    write_file(multi_path("Future.plr"), generate(with(multi, "\"version\":143")));
    write_file(multi_path("Lonely.plr"), generate(multi));

    struct Case {
        const char *name;
        int single;
        // 0 is a usable pilot, -1 a file that is not found or is of the other kind, and -2
        // contents that are no pilot or have a version out of range.
        int result;
        int rank;  // -1: not stored
    } cases[] = {
        {"Good", 1, 0, 3},        {"Good.pl2", 1, 0, 3},   {"Net", 0, 0, 6},       {"Earlier", 1, 0, 0},
        {"Wrong", 1, -1, 0},      {"Junk", 1, -2, -1},     {"Stale", 1, -2, -1},   {"Future", 1, -2, -1},
        {"Future", 0, -2, -1},    {"Lonely", 1, -1, -1},   {"Missing", 1, -1, -1}, {"Good", 0, -1, -1},
        {"../Good", 1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.single ? " single" : " multi"));
        // Starts at -1 because 0 is a real rank; a check that stores nothing leaves it as it is.
        int rank = -1;
        EXPECT_EQ(pilot_verify_file(c.name, c.single, &rank), c.result);
        EXPECT_EQ(rank, c.rank);
    }
    EXPECT_EQ(pilot_verify_file("Good", 1, nullptr), 0);
    // Nothing is deleted by a check.
    EXPECT_TRUE(file_exists(single_path("Junk.pl2")));
    EXPECT_TRUE(file_exists(single_path("Stale.pl2")));
}

TEST_F(ManagePilots, DeletionFollowsThePilotListMode)
{
    write_file(single_path("Alpha.pl2"), "x");
    write_file(multi_path("Alpha.plr"), "x");
    // Campaign saves: the pilot's own two, and one of a pilot whose name
    // starts the same.
    write_file(single_path("Alpha.vesper.cs2"), "x");
    write_file(single_path("Alpha.other.cs2"), "x");
    write_file(single_path("Alphabet.vesper.cs2"), "x");

    Player_select_mode = 0;
    // The folder and extension in the name are ignored. Player_select_mode picks the list: this
    // call passes 0 and deletes the single-player pilot, while a later one passes 1 and deletes
    // the multiplayer pilot.
    EXPECT_EQ(pilot_delete_file("players/single/Alpha.pl2", 0), 1);
    EXPECT_FALSE(file_exists(single_path("Alpha.pl2")));
    EXPECT_TRUE(file_exists(multi_path("Alpha.plr")));
    // The single-player pilot's campaign saves go with it, nobody else's.
    EXPECT_FALSE(file_exists(single_path("Alpha.vesper.cs2")));
    EXPECT_FALSE(file_exists(single_path("Alpha.other.cs2")));
    // A save belongs to the pilot only if a dot follows the callsign, so "Alpha" does not match
    // "Alphabet.".
    EXPECT_TRUE(file_exists(single_path("Alphabet.vesper.cs2")));

    // Already gone: nothing else is touched.
    write_file(single_path("Alpha.vesper.cs2"), "x");
    EXPECT_EQ(pilot_delete_file("Alpha", 1), 0);
    EXPECT_TRUE(file_exists(single_path("Alpha.vesper.cs2")));

    // The multiplayer list deletes the multiplayer pilot, whose name shares
    // nothing with the single-player campaign saves.
    Player_select_mode = 1;
    EXPECT_EQ(pilot_delete_file("Alpha", 1), 1);
    EXPECT_FALSE(file_exists(multi_path("Alpha.plr")));
    EXPECT_TRUE(file_exists(single_path("Alpha.vesper.cs2")));
    EXPECT_EQ(pilot_delete_file(nullptr, 1), 0);
}

TEST_F(ManagePilots, DuplicateWarningAnswersYesOnlyForYes)
{
    add_popup_art();
    // One key per popup, used in order; Escape has to count as No.
    testutil::PopupAnswers answers({SDLK_n, SDLK_y, SDLK_ESCAPE});
    EXPECT_EQ(pilot_duplicate_warning(), 0);
    EXPECT_EQ(pilot_duplicate_warning(), 1);
    EXPECT_EQ(pilot_duplicate_warning(), 0);
    ASSERT_EQ(answers.count(), 3);
    EXPECT_NE(answers.seen()[0].text.find("A duplicate pilot exists"), std::string::npos) << answers.seen()[0].text;
    // The order matters, as the result equals the position of the choice: No is 0 and Yes is 1.
    EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"No", "Yes"}));
}

TEST_F(ManagePilots, ConsoleCommandResetsTheLoadedCampaign)
{
    // Save names start with the callsign, so this ties the "Reset." files below to the current
    // pilot.
    std::strcpy(Player->callsign, "Reset");
    std::filesystem::create_directories(game_root() + "/data/missions");
    write_file(game_root() + "/data/missions/vesper.cc2", "$Name: Vesper\n$Type: single\n#End\n");
    // The file layer finds the new campaign file only after a restart, and the reset has to load
    // it.
    rescan_files();
    write_file(single_path("Reset.vesper.cs2"), "x");
    write_file(single_path("Reset.other.cs2"), "x");
    std::strcpy(Campaign.filename, "vesper");
    console_text_clear();
    EXPECT_EQ(console_run_line("pilot reset"), CONSOLE_RUN_DONE);
    // The loaded campaign's save is gone and the campaign is loaded again.
    EXPECT_FALSE(file_exists(single_path("Reset.vesper.cs2")));
    EXPECT_TRUE(file_exists(single_path("Reset.other.cs2")));
    EXPECT_STREQ(Campaign.filename, "vesper");
    // The filename was set by hand above, but this name can only come from the "$Name:" line,
    // which proves the reload.
    EXPECT_STREQ(Campaign.name, "Vesper");
    EXPECT_EQ(console_text().find("Usage"), std::string::npos);

    // Without a campaign nothing is deleted.
    Campaign.filename[0] = '\0';
    EXPECT_EQ(console_run_line("pilot reset"), CONSOLE_RUN_DONE);
    EXPECT_TRUE(file_exists(single_path("Reset.other.cs2")));

    for (const char *line : {"pilot", "pilot other", "help pilot"}) {
        SCOPED_TRACE(line);
        // Without this, the usage text of the previous line could satisfy the checks for the next
        // one.
        console_text_clear();
        console_run_line(line);
        const std::string text = console_text();
        EXPECT_NE(text.find("Usage: pilot keyword"), std::string::npos) << text;
        EXPECT_NE(text.find("pilot reset"), std::string::npos);
        EXPECT_NE(text.find("Resets campaign stats."), std::string::npos);
    }
    EXPECT_TRUE(file_exists(single_path("Reset.other.cs2")));
    const console_command *cmd = console_command_find("pilot");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Changes pilot stats. (Like reset campaign)");
}

}  // namespace

namespace {

// The bundled data set offers new pilots images of their own and the
// "hud_3.hcf" colours.
TEST(BundledPilotData, NewPilotsGetBundledImagesAndColours)
{
    testutil::ScopedHome home;
    char cwd[4096];
    // Remembered here and restored at the end, because this test has no fixture to return to the
    // old folder.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    unsetenv("CV2_DATA_ROOT");
    cfile_set_user_dir(nullptr);
    cfile_set_program_dir(nullptr);
    const std::string exe = std::string(TEST_BINARY_DIR) + "/cv2.exe";
    ASSERT_EQ(cfile_init(exe.c_str()), 0);

    pilot_list_images();
    pilot_list_squad_images();
    EXPECT_EQ(Num_pilot_images, 3);
    EXPECT_EQ(Num_squad_images, 3);
    EXPECT_STREQ(Pilot_images[0], "pilot01");
    EXPECT_STREQ(Squad_images[2], "squad03");

    // No channel is expected to be 7, so each one has to be overwritten by the colour file.
    for (color &c : Hud_settings.gauge_colors) {
        c.red = c.green = c.blue = c.alpha = 7;
    }
    hud_config_color_file_read("hud_3");
    for (const color &c : Hud_settings.gauge_colors) {
        EXPECT_EQ(c.red, 0);
        EXPECT_EQ(c.green, 255);
        EXPECT_EQ(c.blue, 0);
        EXPECT_EQ(c.alpha, 144);
    }
    Num_pilot_images = 0;
    Num_squad_images = 0;
    cfile_exit();
    EXPECT_EQ(chdir(cwd), 0);
}

}  // namespace
