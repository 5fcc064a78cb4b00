/*
 * Checks pilot files from both sides: bytes that pilot_file_write produces are compared with bytes
 * that generate() builds from a JSON description, and generated files, good, old, cut short or
 * crafted, are fed to pilot_file_read. Nearly all tests share the PilotFiles fixture and a set of
 * globals (Player, Stored_loadout, Control_config, Hud_settings, the volumes and others) that the
 * reader fills and the writer stores. A typical test therefore calls make_single_pilot first,
 * presets globals to marker values, writes a file by hand or through the writer, reads it, and
 * looks at the globals again. Single-player pilots live as .pl2 under single_path and multiplayer
 * ones as .plr under multi_path; an older single-player .plr is converted when it is read.
 */
#include "playerman/pilot_fixture.h"

#include "playerman/pilotfile_internal.h"
#include "support/warning_sink.h"

#include <cerrno>
#include "missionui/redalert_internal.h"

using pilottest::generate;
using pilottest::PilotFiles;
using pilottest::quoted;
using pilottest::with;
using testutil::file_exists;
using testutil::read_file;
using testutil::write_file;

namespace {

// ---------------------------------------------------------------- layout

TEST_F(PilotFiles, SinglePlayerPilotMatchesTheIndependentLayout)
{
    make_single_pilot("Alpha");
    ASSERT_EQ(pilot_file_write(Player), 0);
    const std::string written = read_file(single_path("Alpha.pl2"));
    ASSERT_FALSE(written.empty());
    // The signature is checked on its own before the full comparison, so a wrong file header shows
    // up as such.
    EXPECT_EQ(written.substr(0, 4), "CVPF");
    EXPECT_EQ(pilottest::first_difference(written, generate(single_json())), "same");
}

TEST_F(PilotFiles, MultiplayerPilotMatchesTheIndependentLayout)
{
    // Weapons must be loaded before the write, because the file stores weapon names beside the
    // indices: class 0 comes out as "Lancer" and class 1 as "Hornet Pod".
    load_weapons();
    make_single_pilot("Bravo");
    // This flag sends the write to the .plr under multi_path and brings in the statistics,
    // loadout, red-alert and tech sections that the JSON below spells out.
    Player->flags |= PLAYER_FLAG_IS_MULTI;
    Player->main_hall = 1;
    Player->stats.score = 1200;
    Player->stats.rank = 4;
    Player->stats.assists = 7;
    Player->stats.medal_counts[2] = 1;
    Player->stats.kill_count = 30;
    Player->stats.kill_count_valid = 28;
    Player->stats.primary_shots_fired = 5000;
    Player->stats.friendly_kills = 1;
    Cutscenes_viewable = 5;
    std::strcpy(Stored_loadout.mission_filename, "m03.fs2");
    std::strcpy(Stored_loadout.mission_modified, "Today");
    Stored_loadout.weapon_pool[0] = 40;
    Stored_loadout.weapon_pool[1] = 8;
    // Banks 0 and 3 are filled and those between stay empty, so the expected list has entries at
    // positions 0 and 3. A writer that packed used banks together would not match.
    Stored_loadout.slots[0].weapon_class[0] = 0;
    Stored_loadout.slots[0].weapon_count[0] = 1;
    Stored_loadout.slots[0].weapon_class[3] = 1;
    Stored_loadout.slots[0].weapon_count[3] = 6;
    Techroom_intel_count = 2;
    // One of the two intel entries carries the tech database flag, which must come out as
    // "intel":[1,0].
    Techroom_intel_entries[0].flags = IIF_IN_TECH_DATABASE;
    Techroom_intel_entries[1].flags = 0;
    Red_alert_num_slots = 1;
    std::strcpy(Red_alert_precursor_mission, "m02");
    red_alert_ship_status &ras = Red_alert_wingman_status[0];
    ras = red_alert_ship_status();
    std::strcpy(ras.name, "Alpha 2");
    ras.hull = 55.5f;
    // A class of -1 has no name to store, so the record is expected with an empty ship name.
    ras.ship_class = -1;
    ras.subsys_current_hits[0] = 10.0f;
    // Index 11 is the last of the twelve aggregate values in the expected JSON, so a list written
    // one short would show.
    ras.subsys_aggregate_current_hits[11] = 3.0f;
    // Banks are marked unused first and bank 0 is filled afterwards. In the file an unused bank
    // becomes an empty name with count -1, and bank 0 becomes "Lancer" with count 1.
    for (int b = 0; b < RED_ALERT_BANKS; b++) {
        ras.wep[b] = -1;
        ras.wep_count[b] = -1;
    }
    ras.wep[0] = 0;
    ras.wep_count[0] = 1;

    ASSERT_EQ(pilot_file_write(Player), 0);
    const std::string written = read_file(multi_path("Bravo.plr"));

    // A loadout bank is index, count, name, and there are seven to a slot. The red-alert banks
    // further down hold just name and count.
    std::string banks = "[[0,1,\"Lancer\"],[-1,-1,\"\"],[-1,-1,\"\"],[1,6,\"Hornet Pod\"],[-1,-1,\"\"],"
                        "[-1,-1,\"\"],[-1,-1,\"\"]]";
    std::string empty_banks = "[[-1,-1,\"\"],[-1,-1,\"\"],[-1,-1,\"\"],[-1,-1,\"\"],[-1,-1,\"\"],[-1,-1,\"\"],"
                              "[-1,-1,\"\"]]";
    std::string slots = "[[-1,\"\"," + banks + "]";
    // Slot 0 is already in the text, so the loop starts at 1 and fills up to MAX_WSS_SLOTS with
    // empty slots, since unused slots are written too.
    for (int i = 1; i < MAX_WSS_SLOTS; i++) {
        slots += ",[-1,\"\"," + empty_banks + "]";
    }
    slots += "]";
    std::string subsys = "[10.0";
    for (int i = 1; i < 64; i++) {
        subsys += ",0";
    }
    subsys += "]";
    // with() replaces the named parts of the base description. The shots list starts with
    // primary_shots_fired (5000) and ends with friendly_kills (1); medal_counts[2] gives the third
    // number of the medals list.
    std::string json = with(single_json(PILOT_FILE_VERSION_MULTI),
                            "\"cutscenes\":5,"
                            "\"stats\":{\"score\":1200,\"rank\":4,\"assists\":7,"
                            "\"medals\":[0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],\"kills\":[],"
                            "\"kill_count\":30,\"kill_count_valid\":28,\"shots\":[5000,0,0,0,0,0,1]},"
                            "\"loadout\":{\"filename\":\"m03.fs2\",\"modified\":\"Today\",\"ships\":[],"
                            "\"weapons\":[[40,\"Lancer\"],[8,\"Hornet Pod\"]],\"slots\":" +
                                slots +
                                "},"
                                "\"red_alert\":{\"precursor\":\"m02\",\"records\":[{\"name\":\"Alpha 2\",\"hull\":55.5,"
                                "\"ship\":\"\",\"subsys\":" +
                                subsys +
                                ",\"aggregate\":[0,0,0,0,0,0,0,0,0,0,0,3.0],"
                                "\"banks\":[[\"Lancer\",1],[\"\",-1],[\"\",-1],[\"\",-1],[\"\",-1],[\"\",-1],[\"\",-1]]}]},"
                                "\"tech\":{\"ships\":[],\"weapons\":[1,0],\"intel\":[1,0]}");
    EXPECT_EQ(pilottest::first_difference(written, generate(json)), "same");
}

// Writing what was read gives the same bytes, for both kinds.
TEST_F(PilotFiles, WriteReadWriteGivesIdenticalBytes)
{
    load_weapons();
    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi ? "multiplayer" : "single-player");
        make_single_pilot("Echo");
        if (multi) {
            // The single-player pass leaves these fields at their defaults, because its file does
            // not keep them; the multiplayer pass needs values that can be recognised after the
            // read.
            Player->flags |= PLAYER_FLAG_IS_MULTI;
            Player->stats.score = 77;
            Player->stats.rank = 2;
            Stored_loadout.weapon_pool[1] = 3;
        }
        ASSERT_EQ(pilot_file_write(Player), 0);
        const std::string path = multi ? multi_path("Echo.plr") : single_path("Echo.pl2");
        const std::string first = read_file(path);

        // Scramble everything the file holds, then read it back.
        *Player = player();
        Player->squad_bitmap = -1;
        control_bindings_clear();
        Hud_settings.radar_range = 0;
        Master_sound_volume = 0.0f;
        detail_level_set(3);
        Num_recent_missions = 0;
        game_skill_level = 0;
        mouse_flight = 0;
        clear_loadout();
        // The second argument picks the kind: 1 looks for a single-player pilot, 0 for a
        // multiplayer one.
        ASSERT_EQ(pilot_file_read("Echo", multi ? 0 : 1, Player), 0);
        EXPECT_STREQ(Player->callsign, "Echo");
        EXPECT_STREQ(Player->squad_name, "Night Owls");
        EXPECT_STREQ(Player->campaign_file, "vesper");
        EXPECT_EQ(Player->num_variables, 2);
        EXPECT_STREQ(Player->variables[1].name, "wingman");
        EXPECT_EQ(Control_config[0].key_id, 0x30);
        EXPECT_EQ(Control_config[5].joy_id, 3);
        EXPECT_EQ(Hud_settings.radar_range, 1);
        EXPECT_FLOAT_EQ(Master_sound_volume, 0.75f);
        EXPECT_EQ(Detail.preset, 1);
        EXPECT_EQ(Num_recent_missions, 2);
        EXPECT_EQ(game_skill_level, 3);
        EXPECT_EQ(Joy_axis_binding[2], 4);
        EXPECT_EQ(mouse_flight, 1);
        EXPECT_EQ(Player->multi_host_options.kill_limit, 25);
        EXPECT_EQ(Player->multi_host_options.mission_time_limit, -F1_0);
        EXPECT_EQ(player_is_multi_pilot(Player), multi ? 1 : 0);
        if (multi) {
            EXPECT_EQ(Player->stats.score, 77);
            EXPECT_EQ(Player->stats.rank, 2);
            EXPECT_EQ(Stored_loadout.weapon_pool[1], 3);
        } else {
            // A single-player pilot's statistics live in its campaign save.
            EXPECT_EQ(Player->stats.score, 0);
        }
        // The second write draws on what the read restored. A field the reader skipped or changed
        // would still hold its scrambled value here and make the bytes differ from the first file.
        ASSERT_EQ(pilot_file_write(Player), 0);
        EXPECT_EQ(pilottest::first_difference(read_file(path), first), "same");
    }
}

// ---------------------------------------------------------------- versions

TEST_F(PilotFiles, ReadsEveryVersionItAccepts)
{
    load_weapons();
    make_single_pilot("Vers");
    const std::string base = single_json();
    // A row holds the kind to read, the file's description, and the variable and cutscene counts
    // expected afterwards.
    struct Case {
        const char *what;
        int single;
        std::string json;
        int variables;  // expected after reading
        int cutscenes;
    } cases[] = {
        {"single 242", 1, base, 2, 1},
        {"single 241 carries the multiplayer fields", 1, with(base, "\"version\":241,\"cutscenes\":3"), 2, 3},
        {"single 140 has no variables and bare loadout indices", 1,
         with(base, "\"version\":140,\"cutscenes\":9,\"loadout\":{\"weapons\":[[4],[6]],"
                    "\"slots\":[[0,\"\",[[1,2,\"\"],[0,0,\"\"],[5,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"]]]"
                    ",[-1,\"\",[[-1,0,\"\"]]]]}"),
         0, 9},
        {"multiplayer 142", 0, with(base, "\"version\":142,\"multi\":1,\"cutscenes\":7"), 2, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The preset is 1 so that it can be told from a stored value: a single-player 242 file has
        // no cutscene number and must leave the 1, while the 241 file overwrites it with 3.
        Cutscenes_viewable = 1;
        Player->num_variables = 0;
        Stored_loadout = stored_loadout();
        // The slots list of the 140 case is short: pad it to twelve.
        std::string json = c.json;
        // For version 140 the description from the table is replaced as a whole. The new one has
        // all twelve slots with seven banks apiece and puts ship class 3 in slot 0, which the
        // checks below rely on.
        if (json.find("\"version\":140") != std::string::npos) {
            std::string slots = "[[3,\"\",[[1,2,\"\"],[0,0,\"\"],[5,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],"
                                "[-1,0,\"\"]]]";
            for (int i = 1; i < 12; i++) {
                slots += ",[-1,\"\",[[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],"
                         "[-1,0,\"\"]]]";
            }
            slots += "]";
            json = with(base, "\"version\":140,\"cutscenes\":9,\"loadout\":{\"weapons\":[[4],[6]],\"slots\":" +
                                  slots + "}");
        }
        const std::string bytes = generate(json);
        write_file(c.single ? single_path("Vers.pl2") : multi_path("Vers.plr"), bytes);
        ASSERT_EQ(pilot_file_read("Vers", c.single, Player), 0);
        EXPECT_EQ(Player->num_variables, c.variables);
        EXPECT_EQ(Cutscenes_viewable, c.cutscenes);
        if (json.find("\"version\":140") != std::string::npos) {
            EXPECT_EQ(Pilot_file_version, 140);
            // Weapon pools of this version have counts without names, so they go by position:
            // [[4],[6]] gives 4 for weapon 0 and 6 for weapon 1.
            EXPECT_EQ(Stored_loadout.weapon_pool[0], 4);
            EXPECT_EQ(Stored_loadout.weapon_pool[1], 6);
            // No ship class is loaded, so the bare class 3 names none; weapon 5 is unknown.
            EXPECT_EQ(Stored_loadout.slots[0].ship_class, -1);
            // The bare bank entry [1,2] is weapon 1 with count 2, and index 1 is valid because two
            // weapons are loaded. Bank 2 names index 5, which does not exist, and becomes -1.
            EXPECT_EQ(Stored_loadout.slots[0].weapon_class[0], 1);
            EXPECT_EQ(Stored_loadout.slots[0].weapon_count[0], 2);
            EXPECT_EQ(Stored_loadout.slots[0].weapon_class[2], -1);
        }
    }
}

TEST_F(PilotFiles, VersionsOutsideTheReadRangeAreRefusedAndChangeNothing)
{
    make_single_pilot("Old");
    const std::string base = single_json();
    // The rows sit just outside the limits of either kind. 242 is current for single-player files
    // yet too new for multiplayer ones, where 143 is already refused.
    struct Case {
        int version;
        int single;
    } cases[] = {{139, 1}, {0, 1}, {243, 1}, {139, 0}, {143, 0}, {242, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // The "multi" field is set to agree with the folder, which leaves the version as the one
        // reason for refusal.
        const std::string json = with(base, "\"version\":" + std::to_string(c.version) +
                                                ",\"multi\":" + std::to_string(c.single ? 0 : 1));
        const std::string path = c.single ? single_path("Old.pl2") : multi_path("Old.plr");
        write_file(path, generate(json));
        // 42 is a marker: if the reader applied settings before checking the version, it would be
        // overwritten.
        Player->show_tips = 42;
        EXPECT_EQ(pilot_file_read("Old", c.single, Player), EPROTO);
        EXPECT_EQ(Player->show_tips, 42);
        EXPECT_EQ(pilot_verify_file("Old", c.single, nullptr), -2) << "there, but not readable";
        // The file is never deleted for being out of date.
        EXPECT_TRUE(file_exists(path));
    }
}

// ---------------------------------------------------------------- conversion

TEST_F(PilotFiles, EarlierSinglePlayerPilotIsReadAndConverted)
{
    add_popup_art();
    make_single_pilot("Conv");
    const std::string bytes = generate(with(single_json(), "\"version\":241"));
    // An earlier single-player pilot has the .plr ending that multiplayer pilots also use, but it
    // sits in the single-player folder and carries version 241.
    write_file(single_path("Conv.plr"), bytes);
    {
        // The player is asked once per offer; "No" keeps the earlier file.
        testutil::PopupAnswers answers({SDLK_n, SDLK_y});
        // "No" returns 1 and "Yes" returns 0. The third call also returns 0 but shows no popup,
        // which is why two answers are enough and the count stays at 2.
        EXPECT_EQ(pilot_offer_conversion("Conv", 1), 1);
        EXPECT_EQ(pilot_offer_conversion("Conv", 1), 0);
        EXPECT_EQ(pilot_offer_conversion("Conv", 0), 0);  // multiplayer pilots are not offered
        ASSERT_EQ(answers.count(), 2);
        EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"No", "Yes"}));
        EXPECT_NE(answers.seen()[0].text.find("Conv"), std::string::npos) << answers.seen()[0].text;
    }
    // Saying "Yes" converts nothing by itself: the old file is still there and no .pl2 exists yet.
    // The conversion happens in pilot_file_read below.
    EXPECT_TRUE(file_exists(single_path("Conv.plr")));
    EXPECT_FALSE(file_exists(single_path("Conv.pl2")));

    // Verification accepts the pilot while just the earlier file exists.
    EXPECT_EQ(pilot_verify_file("Conv", 1, nullptr), 0);
    ASSERT_EQ(pilot_file_read("Conv", 1, Player), 0);
    // A successful read of the old file saves the pilot as .pl2 and then removes the .plr, so the
    // next read has to find the new file.
    EXPECT_TRUE(file_exists(single_path("Conv.pl2")));
    EXPECT_FALSE(file_exists(single_path("Conv.plr")));
    EXPECT_EQ(pilot_file_read("Conv", 1, Player), 0);
    EXPECT_STREQ(Player->callsign, "Conv");
    EXPECT_EQ(Player->auto_advance, 1);
}

TEST_F(PilotFiles, ConversionThatCannotSaveKeepsTheEarlierFile)
{
    add_popup_art();
    make_single_pilot("Keep");
    write_file(single_path("Keep.plr"), generate(with(single_json(), "\"version\":241")));
    // A folder in the way of the new file makes every save fail.
    std::filesystem::create_directories(single_path("Keep.pl2"));
    testutil::PopupAnswers answers({SDLK_i});  // "Ignore"
    // The read reports success although the save failed, since the pilot itself was loaded. The
    // popup comes from the save inside the conversion.
    ASSERT_EQ(pilot_file_read("Keep", 1, Player), 0);
    ASSERT_EQ(answers.count(), 1);
    EXPECT_NE(answers.seen()[0].text.find("Failed to save pilot file"), std::string::npos);
    // The earlier file may go only after the new one is saved; removing it first would lose the
    // pilot in this case.
    EXPECT_TRUE(file_exists(single_path("Keep.plr")));
}

TEST_F(PilotFiles, SaveWithRetryOffersRetryIgnoreAndQuit)
{
    add_popup_art();
    make_single_pilot("Retry");
    // A folder with the target's name blocks the write. It stays empty, so that
    // std::filesystem::remove can take it away later.
    std::filesystem::create_directories(single_path("Retry.pl2"));
    {
        // "Ignore" gives up with the error; the pilot is not written.
        testutil::PopupAnswers answers({SDLK_i});
        EXPECT_NE(pilot_save_with_retry(Player), 0);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"Retry", "Ignore", "Quit Game"}));
        EXPECT_NE(answers.seen()[0].text.find("Failed to save pilot file"), std::string::npos);
    }
    {
        // "Retry" writes again: the second attempt finds the way clear.
        testutil::PopupAnswers answers({SDLK_r});
        // The callback runs while the popup is up, between the failed attempt and the retry. One
        // popup in total shows that the second attempt succeeded.
        answers.on_popup([&](int) { std::filesystem::remove(single_path("Retry.pl2")); });
        EXPECT_EQ(pilot_save_with_retry(Player), 0);
        EXPECT_EQ(answers.count(), 1);
        EXPECT_EQ(pilot_file_read("Retry", 1, Player), 0);
    }
    {
        // With the way clear nothing is asked.
        testutil::PopupAnswers answers;
        // By now Retry.pl2 is a regular file from the step before, so this also covers saving over
        // an existing pilot.
        EXPECT_EQ(pilot_save_with_retry(Player), 0);
        EXPECT_EQ(answers.count(), 0);
    }
}

TEST_F(PilotFiles, SaveWithRetryQuitEndsTheProgram)
{
    // The program ends in a child run of this test alone, which owns its
    // temporary folders.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In the "threadsafe" style googletest starts the test program again for the child and runs
    // this test from its beginning, so the pilot and the blocking folder are set up there too. The
    // flag is global and is put back at the end for the tests that follow.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    add_popup_art();
    make_single_pilot("Quit");
    std::filesystem::create_directories(single_path("Quit.pl2"));
    // Quitting must end the process with exit code 1. The empty pattern accepts whatever the child
    // prints.
    EXPECT_EXIT(
        {
            testutil::PopupAnswers answers({SDLK_q});
            pilot_save_with_retry(Player);
        },
        ::testing::ExitedWithCode(1), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// ---------------------------------------------------------------- damaged files

// Every prefix of a good file that ends on a field boundary is refused and
// leaves the pilot, bindings, HUD, volumes and detail as they were.
TEST_F(PilotFiles, TruncatedFilesLeaveTheCurrentPilotUnchanged)
{
    load_weapons();
    make_single_pilot("Cut");
    std::string subsys = "0";
    for (int i = 1; i < 64; i++) {
        subsys += ",0";
    }
    for (int multi = 0; multi < 2; multi++) {
        // The multiplayer description has an entry in the kills, loadout, red-alert and tech
        // weapon lists, so that cuts also fall inside those records and not just between sections.
        const std::string json =
            multi ? with(single_json(PILOT_FILE_VERSION_MULTI),
                         "\"multi\":1,\"stats\":{\"kills\":[[2,\"\"]]},\"loadout\":{\"weapons\":[[3,\"Lancer\"]]},"
                         "\"red_alert\":{\"precursor\":\"p\",\"records\":[{\"name\":\"A\",\"hull\":1.0,\"ship\":\"\","
                         "\"subsys\":[" + subsys +
                             "],\"aggregate\":[0,0,0,0,0,0,0,0,0,0,0,0],\"banks\":[[\"\",1],[\"\",1],[\"\",1],"
                             "[\"\",1],[\"\",1],[\"\",1],[\"\",1]]}]},\"tech\":{\"weapons\":[1,1],\"intel\":[]}")
                  : single_json();
        std::vector<int> bounds;
        const std::string bytes = generate(json, &bounds);
        // generate() fills bounds with the offsets where fields end. A nearly empty list would let
        // the loop below pass without testing much, hence the lower limit.
        ASSERT_GT(bounds.size(), 150u);
        const std::string path = multi ? multi_path("Cut.plr") : single_path("Cut.pl2");

        // These markers differ from what the file holds (for example radar range 1 and volume
        // 0.75), so a partly applied read would show. They are set anew on each pass because the
        // uncut read at the end of the first pass replaces them.
        Player->show_tips = 9;
        Control_config[0].key_id = 0x11;
        Hud_settings.radar_range = 0;
        Master_sound_volume = 0.125f;
        detail_level_set(2);
        const player before = *Player;
        // The last bound is the whole file and is left out, as that one must succeed. Writing i +
        // 1 < size() rather than subtracting also avoids wrap-around of the unsigned size.
        for (size_t i = 0; i + 1 < bounds.size(); i++) {
            write_file(path, bytes.substr(0, (size_t)bounds[i]));
            const int result = pilot_file_read("Cut", multi ? 0 : 1, Player);
            ASSERT_NE(result, 0) << "cut at " << bounds[i];
            ASSERT_EQ(Player->show_tips, 9) << "cut at " << bounds[i];
            // The whole callsign buffer is compared, including the bytes behind the terminator.
            ASSERT_EQ(std::memcmp(Player->callsign, before.callsign, sizeof(before.callsign)), 0);
            ASSERT_EQ(Control_config[0].key_id, 0x11) << "cut at " << bounds[i];
            ASSERT_EQ(Hud_settings.radar_range, 0);
            // Exact comparison is fine here, because 0.125 has an exact binary form and must not
            // have been touched at all.
            ASSERT_EQ(Master_sound_volume, 0.125f);
            ASSERT_EQ(Detail.preset, 2);
        }
        // The complete file has to load, which shows that the refusals above came from the cuts
        // and not from the description.
        write_file(path, bytes);
        EXPECT_EQ(pilot_file_read("Cut", multi ? 0 : 1, Player), 0);
    }
}

// Crafted files with their outcome.
TEST_F(PilotFiles, CraftedFilesAreReadOrRefusedAsTheyShouldBe)
{
    load_weapons();
    make_single_pilot("Craft");
    const std::string base = single_json();
    const std::string multi = with(single_json(PILOT_FILE_VERSION_MULTI), "\"multi\":1");
    // The "_count" and "len" keys store a number that disagrees with the data that follows it.
    // That way a row can claim 2000000000 recent missions with an empty list, or text of length
    // 1000000 with three characters behind it.
    struct Case {
        const char *what;
        std::string json;
        bool ok;
    } cases[] = {
        {"wrong signature", with(base, "\"signature\":1178883651"), false},
        {"negative text length", with(base, "\"pilot_image\":{\"len\":-4,\"text\":\"\"}"), false},
        {"text length beyond the end", with(base, "\"squad_name\":{\"len\":1000000,\"text\":\"abc\"}"), false},
        {"negative recent count", with(base, "\"recent\":[],\"recent_count\":-1"), false},
        {"huge recent count", with(base, "\"recent\":[],\"recent_count\":2000000000"), false},
        {"negative variable count", with(base, "\"variables\":[],\"variables_count\":-3"), false},
        {"huge kill count", with(multi, "\"stats\":{\"kills\":[],\"kills_count\":100000000}"), false},
        {"negative tech count", with(multi, "\"tech\":{\"ships\":[],\"ships_count\":-1}"), false},
        {"huge red-alert count", with(multi, "\"red_alert\":{\"records\":[],\"records_count\":1000000,"
                                             "\"precursor\":\"x\"}"),
         false},
        {"long texts are cut", with(base, "\"pilot_image\":\"" + std::string(200, 'p') + "\"," +
                                              "\"squad_name\":\"" + std::string(40, 's') + "\""),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The kind is taken from the description itself, so a multiplayer row needs "multi":1 in
        // its text to reach the right folder and read mode.
        const bool is_multi = c.json.find("\"multi\":1") != std::string::npos;
        write_file(is_multi ? multi_path("Craft.plr") : single_path("Craft.pl2"), generate(c.json));
        Player->show_tips = 5;
        const int result = pilot_file_read("Craft", is_multi ? 0 : 1, Player);
        if (c.ok) {
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_NE(result, 0);
            // A bad count or length late in the file must still leave the pilot alone, so nothing
            // may be applied until the whole file has been read.
            EXPECT_EQ(Player->show_tips, 5);
        }
    }
    // Just one row is accepted, so these lengths come from it: 200 characters of image name are
    // cut to 31 and 40 of squad name to 32.
    EXPECT_EQ(std::strlen(Player->pilot_image), 31u);
    EXPECT_EQ(std::strlen(Player->squad_name), 32u);
}

TEST_F(PilotFiles, ActionsTheFileDoesNotCoverAreUnbound)
{
    make_single_pilot("Short");
    // Every action bound as the table's defaults before the read.
    control_bindings_reset_defaults();
    // Looks for an action from index 2 on that the defaults bind to a key. Without one, the
    // unbound checks at the end would hold even if the reader left those actions alone.
    int bound_later = -1;
    for (int i = 2; i < CONTROL_ACTION_COUNT && bound_later < 0; i++) {
        if (Control_config[i].key_id >= 0) {
            bound_later = i;
        }
    }
    ASSERT_GE(bound_later, 0) << "the defaults bind an action past the second";
    // The file has two bindings. A stored 255 means no key, so action 1 reads as key -1 with
    // joystick button 7, and actions from 2 on must lose their defaults.
    write_file(single_path("Short.pl2"), generate(with(single_json(), "\"bindings\":[[48,-1],[255,7]]")));
    ASSERT_EQ(pilot_file_read("Short", 1, Player), 0);
    EXPECT_EQ(Control_config[0].key_id, 48);
    EXPECT_EQ(Control_config[0].joy_id, -1);
    EXPECT_EQ(Control_config[1].key_id, -1);
    EXPECT_EQ(Control_config[1].joy_id, 7);
    for (int i = 2; i < CONTROL_ACTION_COUNT; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Control_config[i].key_id, -1);
        EXPECT_EQ(Control_config[i].joy_id, -1);
    }
}

TEST_F(PilotFiles, ReadSideNormalisations)
{
    load_weapons();
    make_single_pilot("Norm");
    std::string bindings = "[[255,255],[255,7]";
    // Makes 120 bindings in all, with a real one in the last place. It lies past the 118 entries
    // that are kept and must not reach any action.
    for (int i = 2; i < 120; i++) {
        bindings += i == 119 ? ",[44,45]" : ",[-1,-1]";
    }
    bindings += "]";
    std::string variables = "[";
    // Makes 103 variables, more than MAX_PLAYER_VARIABLES allows; the names n0, n1 and so on show
    // which ones were kept.
    for (int i = 0; i < 103; i++) {
        variables += std::string(i ? "," : "") + "[1,\"v\",\"n" + std::to_string(i) + "\"]";
    }
    variables += "]";
    const std::string json = with(
        single_json(), "\"bindings\":" + bindings +
                           ",\"recent\":[\"m01.fs2\",\"abc\",\"x.y.z\",\"4\",\"5\",\"6\",\"7\",\"8\",\"9\",\"10\",\"11\"],"
                           "\"hud\":{\"radar_range\":7},\"skill\":9,\"axes\":[[9,0],[-5,1],[5,0],[-1,0],[0,1]],"
                           "\"net_kind\":3,\"variables\":" +
                           variables);
    write_file(single_path("Norm.pl2"), generate(json));
    // Starts at 2 so that the 1 expected below must come from the stored kind 3.
    network_settings.protocol = 2;
    ASSERT_EQ(pilot_file_read("Norm", 1, Player), 0);
    EXPECT_EQ(Control_config[0].key_id, -1);
    EXPECT_EQ(Control_config[0].joy_id, -1);
    EXPECT_EQ(Control_config[1].joy_id, 7);
    EXPECT_EQ(Control_config[117].key_id, -1);  // entries past 118 are dropped
    EXPECT_EQ(Num_recent_missions, MAX_RECENT_MISSIONS);
    // Mission names end at the first dot: "m01.fs2" becomes "m01" and "x.y.z" becomes "x". Eleven
    // names are offered and MAX_RECENT_MISSIONS are kept.
    EXPECT_STREQ(Recent_missions[0], "m01");
    EXPECT_STREQ(Recent_missions[2], "x");
    // Out-of-range values are handled differently by field: radar range 7 is lowered to 2, skill 9
    // becomes 1, and axis numbers 9 and -5 become -1. Axis 5 is in range and kept.
    EXPECT_EQ(Hud_settings.radar_range, 2);
    EXPECT_EQ(game_skill_level, 1);
    EXPECT_EQ(Joy_axis_binding[0], -1);
    EXPECT_EQ(Joy_axis_binding[1], -1);
    EXPECT_EQ(Joy_axis_binding[2], 5);
    // The invert setting of an axis is kept even though its binding, -5, was thrown out.
    EXPECT_EQ(Joy_axis_invert[1], 1);
    EXPECT_EQ(network_settings.protocol, 1);
    EXPECT_EQ(Player->num_variables, MAX_PLAYER_VARIABLES);
    EXPECT_STREQ(Player->variables[99].name, "n99");
    // What follows the dropped entries is still read in its place.
    EXPECT_EQ(Player->auto_advance, 1);

    // Kinds 1 and 2 are taken as they are and 3 becomes 1. Other values, such as 7 and 0, leave
    // the protocol that was set before the read.
    struct Kind {
        int stored;
        int before;
        int after;
    } kinds[] = {{1, 2, 1}, {2, 1, 2}, {3, 2, 1}, {7, 2, 2}, {0, 1, 1}};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.stored);
        write_file(single_path("Norm.pl2"), generate(with(single_json(), "\"net_kind\":" + std::to_string(k.stored))));
        network_settings.protocol = k.before;
        ASSERT_EQ(pilot_file_read("Norm", 1, Player), 0);
        EXPECT_EQ(network_settings.protocol, k.after);
    }
}

TEST_F(PilotFiles, MultiplayerNormalisationsOfStatisticsLoadoutAndIndices)
{
    load_weapons();
    make_single_pilot("Stat");
    std::string kills = "[";
    // Makes 135 kill entries, more than there is room for, to show that the surplus is read past
    // and dropped.
    for (int i = 0; i < 135; i++) {
        kills += std::string(i ? "," : "") + "[" + std::to_string(i + 1) + ",\"class" + std::to_string(i) + "\"]";
    }
    kills += "]";
    const std::string json = with(single_json(PILOT_FILE_VERSION_MULTI),
                                  "\"multi\":1,\"main_hall\":200,\"stats\":{\"rank\":44,\"score\":9,\"kills\":" + kills +
                                      ",\"kill_count\":135},"
                                      "\"loadout\":{\"weapons\":[[5,\"Lancer\"],[6,\"Nonesuch\"],[7,\"Hornet Pod\"]]},"
                                      "\"last_ship\":\"Unknown\"");
    write_file(multi_path("Stat.plr"), generate(json));
    // The recorder has to exist before the read, because the warning is raised during it.
    testutil::WarningRecorder warnings;
    ASSERT_EQ(pilot_file_read("Stat", 0, Player), 0);
    // One warning stands for the whole list, however many entries were dropped.
    EXPECT_EQ(warnings.count("Some ship kill information will be lost due to MAX_SHIP_CLASSES decrease"), 1)
        << warnings.joined();
    // Rank 44 and main hall 200 are out of range and fall back to 0, while the score beside them
    // is kept.
    EXPECT_EQ(Player->stats.rank, 0);
    EXPECT_EQ(Player->stats.score, 9);
    EXPECT_EQ(Player->stats.kill_count, 135);  // read in its place after the dropped entries
    EXPECT_EQ(Player->main_hall, 0);
    // Weapons with names are matched by name and not by position: "Nonesuch" is dropped, and the
    // third entry, "Hornet Pod", lands in pool 1 with its 7.
    EXPECT_EQ(Stored_loadout.weapon_pool[0], 5);
    EXPECT_EQ(Stored_loadout.weapon_pool[1], 7);
    EXPECT_EQ(Player->last_ship_class, 0);  // the default player ship
    EXPECT_EQ(player_is_multi_pilot(Player), 1);
}

// ---------------------------------------------------------------- other records

TEST_F(PilotFiles, ReadingAnotherPilotLeavesTheCurrentPilotAndSettingsAlone)
{
    make_single_pilot("Other");
    Player->saved_flags = PLAYER_FLAG_AUTO_TARGET;
    ASSERT_EQ(pilot_file_write(Player), 0);

    // From here the current pilot differs from the file in every value checked below, so a read
    // that spilled over into Player or the settings would be noticed.
    std::strcpy(Player->callsign, "Current");
    Player->saved_flags = 0x123;
    Player->auto_advance = 0;
    Player->num_variables = 0;
    Control_config[0].key_id = 0x22;
    Master_sound_volume = 0.5f;

    player *shown = &Players[1];
    // The target record decides how far the read reaches: for a record other than Player it fills
    // that record and leaves the key bindings and volumes in force.
    ASSERT_EQ(pilot_file_read("Other", 1, shown), 0);
    EXPECT_EQ(shown->saved_flags, PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(shown->num_variables, 2);
    EXPECT_EQ(shown->auto_advance, 1);
    EXPECT_EQ(Player->saved_flags, 0x123);
    EXPECT_EQ(Player->auto_advance, 0);
    EXPECT_EQ(Player->num_variables, 0);
    EXPECT_EQ(Control_config[0].key_id, 0x22);
    EXPECT_EQ(Master_sound_volume, 0.5f);

    // Writing that record stores its own values.
    std::strcpy(shown->callsign, "Other");
    shown->saved_flags = 0x8;
    ASSERT_EQ(pilot_file_write(shown), 0);
    // Reads into a third record, so the 0x8 can only have come from the file and not from the
    // record that was written.
    ASSERT_EQ(pilot_file_read("Other", 1, &Players[2]), 0);
    EXPECT_EQ(Players[2].saved_flags, 0x8);
}

TEST_F(PilotFiles, LastPlayerSettingNamesTheKind)
{
    make_single_pilot("Alpha");
    ASSERT_EQ(pilot_file_write(Player), 0);
    // Same callsign, other kind: the second write makes a separate multiplayer file, and both
    // exist side by side.
    Player->flags |= PLAYER_FLAG_IS_MULTI;
    ASSERT_EQ(pilot_file_write(Player), 0);
    ASSERT_EQ(pilot_file_read("Alpha", 0, Player), 0);
    // The read stores the callsign plus a letter for the kind, "M" or "S", since the name alone
    // would fit both files.
    EXPECT_STREQ(settings_read_string(nullptr, "LastPlayer", ""), "AlphaM");
    ASSERT_EQ(pilot_file_read("Alpha", 1, Player), 0);
    EXPECT_STREQ(settings_read_string(nullptr, "LastPlayer", ""), "AlphaS");
    // Reading the single-player file must also clear the multiplayer flag that was set above.
    EXPECT_EQ(player_is_multi_pilot(Player), 0);
}

TEST_F(PilotFiles, WriterSkipsStandaloneAndEmptyCallsignAndRefusesPathNames)
{
    make_single_pilot("");
    // With no callsign there is no file name, so the writer returns 0 without writing.
    EXPECT_EQ(pilot_file_write(Player), 0);
    std::strcpy(Player->callsign, "Solo");
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    EXPECT_EQ(pilot_file_write(Player), 0);
    EXPECT_FALSE(file_exists(single_path("Solo.pl2")));
    // On a standalone server the reader takes null for both name and record, needs no file, and
    // sets up Player under the name "Standalone".
    EXPECT_EQ(pilot_file_read(nullptr, 0, nullptr), 0);
    EXPECT_STREQ(Player->callsign, "Standalone");
    EXPECT_STREQ(Player->short_callsign, "Standalone");
    EXPECT_EQ(Player->squad_bitmap, -1);
    // Back to normal mode before the name checks; on a standalone server the writer would return 0
    // without looking at the callsign.
    game_mode = GM_NORMAL;

    std::strcpy(Player->callsign, "../evil");
    // A name with path parts is refused as EINVAL on both sides, which is distinct from ENOENT for
    // a valid name that has no file.
    EXPECT_EQ(pilot_file_write(Player), EINVAL);
    EXPECT_EQ(pilot_file_read("../evil", 1, Player), EINVAL);
    EXPECT_EQ(pilot_file_read("Nobody", 1, Player), ENOENT);
}

// The observer gauge set is never stored: the pilot's own configuration is;
// during a mission the observer set stays in force afterwards.
TEST_F(PilotFiles, ObserverHudIsNotWhatThePilotKeeps)
{
    make_single_pilot("Watch");
    Hud_settings.radar_range = 1;
    // The saved copy is the pilot's own configuration, and this is what the writer must store
    // while the observer set is in force.
    Hud_settings_saved = Hud_settings;
    const std::string expected = generate(single_json());
    for (int in_mission = 0; in_mission < 2; in_mission++) {
        SCOPED_TRACE(in_mission);
        // Set again on each pass, because the write outside a mission switches the observer set
        // off.
        Hud_settings.observer_mode = 1;
        Hud_settings.shown_mask_low = 0x0980030C;
        Hud_settings.radar_range = 0;
        game_mode = GM_NORMAL | (in_mission ? GM_IN_MISSION : 0);
        ASSERT_EQ(pilot_file_write(Player), 0);
        EXPECT_EQ(pilottest::first_difference(read_file(single_path("Watch.pl2")), expected), "same");
        // Outside a mission the write leaves the pilot's own set in force (observer 0, radar range
        // 1). In a mission the observer set is still there afterwards (observer 1, radar range 0).
        EXPECT_EQ(Hud_settings.observer_mode, in_mission);
        EXPECT_EQ(Hud_settings.radar_range, in_mission ? 0 : 1);
    }
}

TEST(PilotCallsign, OnlyPlainNamesAreAccepted)
{
    // The two alphabet rows mark the length limit: 28 characters pass and 29 do not. Spaces,
    // hyphens and underscores are allowed; separators, colons, tabs, a leading dot and double dots
    // are not.
    struct Case {
        const char *name;
        int valid;
    } cases[] = {
        {"Alpha", 1},
        {"Alpha 1-2_x", 1},
        {"abcdefghijklmnopqrstuvwxyz12", 1},
        {"abcdefghijklmnopqrstuvwxyz123", 0},
        {"", 0},
        {".hidden", 0},
        {"a/b", 0},
        {"a\\b", 0},
        {"a..b", 0},
        {"c:x", 0},
        {"tab\there", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pilot_callsign_is_valid(c.name), c.valid) << c.name;
    }
    EXPECT_EQ(pilot_callsign_is_valid(nullptr), 0);
}

TEST_F(PilotFiles, PlayerRecordOperations)
{
    char out[64];
    // A name ending in "s" gets just an apostrophe, others get "'s".
    player_callsign_possessive("Jens", out);
    EXPECT_STREQ(out, "Jens'");
    player_callsign_possessive("Alpha", out);
    EXPECT_STREQ(out, "Alpha's");
    // The null call has no result to check; it shows that the function returns.
    player_callsign_possessive(nullptr, out);

    std::strcpy(Player->callsign, "abcdefghijklmnopqrstuvwxyz12");
    player_set_short_callsign(Player, 80);
    // The 28-character callsign has to lose at least one character, but its first 20 must survive
    // unchanged.
    EXPECT_LE(std::strlen(Player->short_callsign), 27u);
    EXPECT_EQ(std::strncmp(Player->short_callsign, "abcdefghijklmnopqrstuvwxyz", 20), 0);

    pilot_set_squad_name(Player, "A squadron name longer than thirty-two");
    // The setter cuts at the same 32 characters as the file reader does.
    EXPECT_EQ(std::strlen(Player->squad_name), 32u);
    pilot_set_squad_name(nullptr, "x");

    Player->squad_bitmap = -1;
    // An empty image name is stored as it is and loads no picture, so the bitmap stays at -1.
    pilot_set_squad_image(Player, "");
    EXPECT_EQ(Player->squad_bitmap, -1);
    EXPECT_STREQ(Player->squad_image, "");

    // The record is blanked first, so the flag and popup values below must come from player_init.
    Players[0] = player();
    player_init();
    EXPECT_EQ(Player, &Players[0]);
    EXPECT_EQ(Player_num, 0);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_IN_USE);
    EXPECT_EQ(Player->show_skip_popup, 1);
    EXPECT_EQ(Player->mission_failures, 0);
}

}  // namespace

// A stored loadout that could not be used (a bank count below -1) is dropped
// when the pilot is read; the same loadout with a real count is kept.
TEST_F(PilotFiles, AStoredLoadoutWithAnImpossibleCountIsDropped)
{
    load_weapons();
    make_single_pilot("Odd");
    // The two passes use the same file except for one bank count, so any difference in outcome
    // comes from that number.
    for (int count : {-7, 2}) {
        SCOPED_TRACE(count);
        std::string slots = "[[-1,\"\",[[1," + std::to_string(count) +
                            ",\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"]]]";
        for (int i = 1; i < 12; i++) {
            slots += ",[-1,\"\",[[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],[-1,0,\"\"],"
                     "[-1,0,\"\"]]]";
        }
        slots += "]";
        const std::string json = with(single_json(), "\"version\":140,\"loadout\":{\"filename\":\"m04\","
                                                     "\"weapons\":[[4],[6]],\"slots\":" + slots + "}");
        // Cleared before each read, so the empty result of the first pass cannot hide behind old
        // contents and the values of the second must come from the file.
        Stored_loadout = stored_loadout();
        write_file(single_path("Odd.pl2"), generate(json));
        ASSERT_EQ(pilot_file_read("Odd", 1, Player), 0);
        // One bad bank count drops the whole loadout, including the mission name and the valid
        // weapon pools, yet the pilot itself is still read with result 0.
        if (count < -1) {
            EXPECT_STREQ(Stored_loadout.mission_filename, "");
            EXPECT_EQ(Stored_loadout.weapon_pool[0], 0);
            EXPECT_EQ(Stored_loadout.slots[0].weapon_count[0], 0);
        } else {
            EXPECT_STREQ(Stored_loadout.mission_filename, "m04");
            EXPECT_EQ(Stored_loadout.weapon_pool[0], 4);
            EXPECT_EQ(Stored_loadout.slots[0].weapon_count[0], 2);
        }
    }
}
