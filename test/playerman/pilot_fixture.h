// A game tree with the file layer open on it and HOME in a temporary folder,
// the player records cleared, and a way to build pilot files with the
// independent generator test/support/pilotgen.py.
#ifndef TEST_PLAYERMAN_PILOT_FIXTURE_H
#define TEST_PLAYERMAN_PILOT_FIXTURE_H

#include <gtest/gtest.h>

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "cutscene/cutscenes.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "globalincs/systemvars.h"
#include "hud/hudconfig.h"
#include "io/joy.h"
#include "io/mouse.h"
#include "menuui/playermenu.h"
#include "menuui/techmenu.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "mission/missionbriefcommon.h"
#include "missionui/missionbrief.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"
#include "network/multi_options.h"
#include "osapi/osregistry.h"
#include "playerman/managepilot.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "support/popup_answers.h"
#include "support/test_util.h"
#include "weapon/weapon.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pilottest {

inline std::string quoted(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Runs the generator: the file built from the JSON description (merged onto
// the generator's defaults), and the field boundaries when asked.
inline std::string generate(const std::string &json, std::vector<int> *bounds = nullptr)
{
    testutil::TempDir dir;
    const std::string out = dir.file("pilot.bin");
    const std::string bounds_file = dir.file("bounds.txt");
    std::vector<std::string> args = {std::string(SOURCE_ROOT_DIR) + "/test/support/pilotgen.py", out, json};
    if (bounds) {
        args.push_back(bounds_file);
    }
    testutil::ChildResult r = testutil::run_program("/usr/bin/python3", args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    if (bounds) {
        bounds->clear();
        std::istringstream in(testutil::read_file(bounds_file));
        int b;
        while (in >> b) {
            bounds->push_back(b);
        }
    }
    return testutil::read_file(out);
}

class PilotFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd))) {
            old_cwd_ = cwd;
        }
        unsetenv("CV2_DATA_ROOT");
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        std::filesystem::create_directories(tree_.path() + "/game/data");
        const std::string exe = tree_.path() + "/game/cv2.exe";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);

        saved_ship_count_ = Num_ship_classes;
        saved_weapon_count_ = Num_weapon_types;
        saved_settings_.take();
        Num_ship_classes = 0;
        Num_weapon_types = 0;
        game_mode = GM_NORMAL;
        Player_select_mode = 0;
        // No screen is up: which pilot list a call means depends on it.
        gameseq_init();
        for (player &p : Players) {
            p = player();
            p.squad_bitmap = -1;
        }
        player_init();
        Techroom_intel_count = 0;
        Red_alert_num_slots = 0;
        clear_loadout();
        Num_recent_missions = 0;
        network_settings.protocol = 1;
        control_bindings_reset_defaults();
        hud_config_defaults();
        // The image lists of this tree, as the game lists them at start-up.
        pilot_list_images();
        pilot_list_squad_images();
    }
    void TearDown() override
    {
        Num_ship_classes = saved_ship_count_;
        Num_weapon_types = saved_weapon_count_;
        // A pilot read or made here applies its settings (volumes, skill,
        // detail, controls): the next test starts from the program's own.
        saved_settings_.put_back();
        control_bindings_reset_defaults();
        game_mode = 0;
        Player_select_mode = 0;
        // The intelligence entries a test counted in are not the tech room's.
        Techroom_intel_count = 0;
        // No pilot of this tree is left current: a later mission start would
        // save it into a folder that is gone (or under a refused name).
        for (player &p : Players) {
            p = player();
            p.squad_bitmap = -1;
        }
        cfile_exit();
        if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd_;
        }
    }

    // Puts the popup art into this tree, for tests whose code asks the
    // player (answered through testutil::PopupAnswers).
    void add_popup_art()
    {
        testutil::copy_popup_art(tree_.path() + "/game");
        rescan_files();
    }
    // Restarts the file layer, so that files written into the tree since are
    // found.
    void rescan_files()
    {
        cfile_exit();
        const std::string exe = tree_.path() + "/game/cv2.exe";
        ASSERT_EQ(cfile_init(exe.c_str()), 0);
    }
    std::string game_root() const { return tree_.path() + "/game"; }

    // Full path of a file in the write location of the path type.
    static std::string path_of(int path_type, const std::string &name)
    {
        char buf[CF_MAX_PATH_LENGTH];
        EXPECT_TRUE(cf_build_path(buf, sizeof(buf), path_type, name.c_str()));
        return buf;
    }
    static std::string single_path(const std::string &name) { return path_of(CF_TYPE_SINGLE_PLAYERS, name); }
    static std::string multi_path(const std::string &name) { return path_of(CF_TYPE_MULTI_PLAYERS, name); }

    // A stored loadout with empty slots and pools.
    static void clear_loadout()
    {
        Stored_loadout = stored_loadout();
        for (loadout_slot &slot : Stored_loadout.slots) {
            slot.ship_class = -1;
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                slot.weapon_class[b] = -1;
                slot.weapon_count[b] = -1;
            }
        }
    }

    // Two weapon classes the files can name.
    static void load_weapons()
    {
        Num_weapon_types = 2;
        std::strcpy(Weapon_classes[0].name, "Lancer");
        std::strcpy(Weapon_classes[1].name, "Hornet Pod");
        Weapon_classes[0].flags |= WCF_IN_TECH_DATABASE;
        Weapon_classes[1].flags &= ~WCF_IN_TECH_DATABASE;
    }

    // A single-player pilot with settings of its own.
    void make_single_pilot(const char *callsign)
    {
        std::strcpy(Player->callsign, callsign);
        std::strcpy(Player->pilot_image, "face01");
        pilot_set_squad_name(Player, "Night Owls");
        std::strcpy(Player->campaign_file, "vesper");
        Player->show_tips = 0;
        Player->saved_flags = PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_AUTO_MATCH;
        Player->auto_advance = 1;
        Player->sim_room_list_mode = 1;
        Player->multi_local_options[0] = 5;
        Player->multi_local_options[1] = 1;
        Player->multi_host_options.kill_limit = 25;
        Player->multi_host_options.skill_level = 3;
        Player->num_variables = 2;
        Player->variables[0] = {1, "12", "convoys"};
        Player->variables[1] = {2, "ace", "wingman"};
        Control_config[0].key_id = 0x30;
        Control_config[5].joy_id = 3;
        Control_config[117].key_id = -1;
        Hud_settings.radar_range = 1;
        Hud_settings.popup_mask_low = 0x10;
        Hud_settings.gauge_colors[3].red = 200;
        Master_sound_volume = 0.75f;
        Event_music_volume = 0.25f;
        Master_voice_volume = 0.5f;
        detail_level_set(1);
        Num_recent_missions = 2;
        std::strcpy(Recent_missions[0], "m01");
        std::strcpy(Recent_missions[1], "m02");
        game_skill_level = 3;
        Joy_axis_binding[2] = 4;
        Joy_axis_invert[2] = 1;
        Briefing_voice_enabled = 0;
        mouse_flight = 1;
        mouse_sensitivity = 6;
        Joy_sensitivity = 7;
        Joy_dead_zone = 12;
    }

    // The JSON description of what make_single_pilot set, from the program's
    // current state (bindings, colours and detail as they stand).
    std::string single_json(int version = PILOT_FILE_VERSION_SINGLE) const
    {
        std::ostringstream j;
        j << "{\"version\":" << version << ",\"multi\":" << ((Player->flags & PLAYER_FLAG_IS_MULTI) ? 1 : 0)
          << ",\"rank\":" << Player->stats.rank << ",\"main_hall\":" << (int)Player->main_hall
          << ",\"show_tips\":" << Player->show_tips << ",\"pilot_image\":" << quoted(Player->pilot_image)
          << ",\"squad_name\":" << quoted(Player->squad_name) << ",\"squad_image\":" << quoted(Player->squad_image)
          << ",\"campaign\":" << quoted(Player->campaign_file) << ",\"last_ship\":\"\"";
        j << ",\"bindings\":[";
        for (int i = 0; i < PILOT_FILE_BINDINGS; i++) {
            j << (i ? "," : "") << "[" << Control_config[i].key_id << "," << Control_config[i].joy_id << "]";
        }
        const hud_settings &h = Hud_settings;
        j << "],\"hud\":{\"shown_low\":" << h.shown_mask_low << ",\"shown_high\":" << h.shown_mask_high
          << ",\"popup_low\":" << h.popup_mask_low << ",\"popup_high\":" << h.popup_mask_high
          << ",\"spare_count\":" << h.spare_count << ",\"spare_flags\":" << h.spare_flags
          << ",\"radar_range\":" << h.radar_range << ",\"colors\":[";
        for (int i = 0; i < NUM_HUD_GAUGES; i++) {
            const color &c = h.gauge_colors[i];
            j << (i ? "," : "") << "[" << c.screen_sig << "," << (int)c.red << "," << (int)c.green << ","
              << (int)c.blue << "," << (int)c.alpha << "," << (int)c.ac_type << "," << c.is_alphacolor << ","
              << c.raw_index << "," << c.magic << "]";
        }
        j << "]},\"cutscenes\":" << Cutscenes_viewable;
        j << ",\"volumes\":[" << Master_sound_volume << "," << Event_music_volume << "," << Master_voice_volume
          << "]";
        const detail_levels &d = Detail;
        j << ",\"detail\":[" << d.preset << "," << d.nebula_detail << "," << d.model_detail_distance << ","
          << d.effects_detail << "," << d.debris_amount << "," << d.particle_amount << "," << d.star_count << ","
          << d.shield_effects << "," << d.lighting << "," << d.target_view_model << "," << d.planets_and_suns
          << "," << d.weapon_trails << "]";
        j << ",\"recent\":[";
        for (int i = 0; i < Num_recent_missions; i++) {
            j << (i ? "," : "") << quoted(Recent_missions[i]);
        }
        j << "],\"skill\":" << game_skill_level << ",\"axes\":[";
        for (int i = 0; i < CONTROL_AXIS_COUNT; i++) {
            j << (i ? "," : "") << "[" << Joy_axis_binding[i] << "," << Joy_axis_invert[i] << "]";
        }
        const multi_server_options &o = Player->multi_host_options;
        j << "],\"saved_flags\":" << Player->saved_flags << ",\"host\":[" << (int)o.squad_set << ","
          << (int)o.endgame_set << "," << o.flags << "," << o.respawn << "," << (int)o.max_observers << ","
          << (int)o.skill_level << "," << (int)o.voice_qos << "," << o.voice_token_wait << ","
          << o.voice_record_time << "," << o.mission_time_limit << "," << o.kill_limit << "]";
        j << ",\"local\":[" << Player->multi_local_options[0] << "," << Player->multi_local_options[1] << "]";
        j << ",\"sim_room\":" << Player->sim_room_list_mode << ",\"briefing_voices\":" << Briefing_voice_enabled
          << ",\"net_kind\":" << (network_settings.protocol == 1 ? 1 : 2)
          << ",\"auto_advance\":" << Player->auto_advance << ",\"mouse\":[" << mouse_flight << ","
          << mouse_sensitivity << "," << Joy_sensitivity << "," << Joy_dead_zone << "]";
        j << ",\"variables\":[";
        for (int i = 0; i < Player->num_variables; i++) {
            const sexp_variable &v = Player->variables[i];
            j << (i ? "," : "") << "[" << v.type << "," << quoted(v.text) << "," << quoted(v.name) << "]";
        }
        j << "]}";
        return j.str();
    }

    testutil::ScopedHome home_;
    testutil::TempDir tree_;
    std::string old_cwd_;
    int saved_ship_count_ = 0;
    int saved_weapon_count_ = 0;
    // The settings a pilot file carries, as they stood before the test.
    struct PilotSettings {
        float sound_volume = 0, voice_volume = 0, music_volume = 0;
        int skill = 0, briefing_voice = 0, flight = 0, mouse = 0, joy = 0, dead_zone = 0;
        int axis_binding[CONTROL_AXIS_COUNT] = {}, axis_invert[CONTROL_AXIS_COUNT] = {};
        detail_levels detail = {};
        hud_settings hud = {};
        network_options network = {};
        void take()
        {
            sound_volume = Master_sound_volume;
            voice_volume = Master_voice_volume;
            music_volume = Event_music_volume;
            skill = game_skill_level;
            briefing_voice = Briefing_voice_enabled;
            flight = mouse_flight;
            mouse = mouse_sensitivity;
            joy = Joy_sensitivity;
            dead_zone = Joy_dead_zone;
            std::memcpy(axis_binding, Joy_axis_binding, sizeof(axis_binding));
            std::memcpy(axis_invert, Joy_axis_invert, sizeof(axis_invert));
            detail = Detail;
            hud = Hud_settings;
            network = network_settings;
        }
        void put_back() const
        {
            Master_sound_volume = sound_volume;
            Master_voice_volume = voice_volume;
            Event_music_volume = music_volume;
            game_skill_level = skill;
            Briefing_voice_enabled = briefing_voice;
            mouse_flight = flight;
            mouse_sensitivity = mouse;
            Joy_sensitivity = joy;
            Joy_dead_zone = dead_zone;
            std::memcpy(Joy_axis_binding, axis_binding, sizeof(axis_binding));
            std::memcpy(Joy_axis_invert, axis_invert, sizeof(axis_invert));
            Detail = detail;
            Hud_settings = hud;
            network_settings = network;
        }
    } saved_settings_;
};

// Where two byte strings first differ ("same" when they do not), for
// failure messages that stay short.
inline std::string first_difference(const std::string &a, const std::string &b)
{
    if (a == b) {
        return "same";
    }
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        i++;
    }
    return "differ at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

// Merges extra top-level keys into a JSON object text.
inline std::string with(const std::string &json, const std::string &extra)
{
    return json.substr(0, json.size() - 1) + "," + extra + "}";
}

}  // namespace pilottest

#endif
