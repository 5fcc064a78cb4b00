// Set-up of the pilot selection and barracks tests: the popup fixture's
// input, sound and popup art, the bundled art of both screens, portraits and
// insignia, real pilot files written by the pilot file code into the pilot
// folders under a temporary HOME, and frames run as the game loop runs them
// with scripted input (typed text included).
#ifndef TEST_MENUUI_PILOTSCREENS_FIXTURE_H
#define TEST_MENUUI_PILOTSCREENS_FIXTURE_H

#include "../popup/popup_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "gamesnd/gamesnd_internal.h"
#include "graphics/font.h"
#include "io/key.h"
#include "menuui/barracks.h"
#include "menuui/playermenu.h"
#include "menuui/playermenu_internal.h"
#include "mission/missioncampaign.h"
#include "osapi/osapi.h"
#include "osapi/osregistry.h"
#include "playerman/managepilot.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/test_util.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "popup/popup_internal.h"

namespace pilotscreens {

using uitest::Input;
using uitest::at;
using uitest::key_in;
using uitest::press_at;
using uitest::release_at;
using uitest::wait;

// The interface sounds these screens play.
const int SCREEN_SOUNDS[] = {5, 6, 7, 9, 10, 18};

class PilotScreenTest : public popuptest::PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data";
        const std::string iface = game() + "/data/interface";
        for (const auto &entry : std::filesystem::directory_iterator(from + "/interface")) {
            const std::string name = entry.path().filename().string();
            for (const char *prefix : {"ChoosePilot", "CPB_", "Barracks", "BAB_", "IconRankMini", "cursor1"}) {
                if (name.rfind(prefix, 0) == 0) {
                    std::filesystem::copy_file(entry.path(), iface + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
                }
            }
        }
        for (const char *folder : {"images", "squads"}) {
            std::filesystem::create_directories(game() + "/data/players/" + folder);
            std::filesystem::copy(from + "/players/" + folder, game() + "/data/players/" + folder,
                                  std::filesystem::copy_options::overwrite_existing |
                                      std::filesystem::copy_options::recursive);
        }
        // A sound plays once at a time: each sound a test listens for has a
        // file of its own, so that one cannot keep another from starting.
        std::string rows;
        for (int i = 0; i < MIN_INTERFACE_SOUNDS; i++) {
            std::string file = "fail.wav";
            for (int heard : {5, 6, 7, 9, 10, 17, 18}) {
                if (i == heard) {
                    file = "tone" + std::to_string(i) + ".wav";
                    sndtest::sox_tone(sound_file(file), 22050, 1, 16, 0.05, {"sine", std::to_string(300 + 10 * i)});
                }
            }
            rows += "$Name: " + std::to_string(i) + " " + file + ", 0, 0.8, 0\n";
        }
        testutil::write_file(game() + "/data/tables/sounds.tbl",
                             "#Game Sounds Start\n$Name: 0 fail.wav, 0, 0.5, 0\n#Game Sounds End\n"
                             "#Interface Sounds Start\n" + rows + "#Interface Sounds End\n"
                             "#Flyby Sounds Start\n#Flyby Sounds End\n");
        rescan();
        gamesnd_close();
        gamesnd_parse_soundstbl();
        gr_set_font(font_load_and_select("font01.bf"));
        gameseq_init();
        saved_ship_classes_ = Num_ship_classes;
        Num_ship_classes = 0;
        for (player &p : Players) {
            p = player();
            p.squad_bitmap = -1;
        }
        player_init();
        Player_select_mode = 0;
        Barracks_mode = 0;
        Multiplayer_disabled = 0;
        Campaign.filename[0] = '\0';
        Campaign_file_missing = 0;
        Cmdline_auto_multi = 0;
        Cmdline_startgame = 0;
        Cmdline_connect = nullptr;
        Cmdline_almission[0] = '\0';
        pilot_list_images();
        pilot_list_squad_images();
    }
    void TearDown() override
    {
        gameseq_set_dispatch(nullptr);
        // No screen of this test stays current (what a pilot file does
        // depends on the screen it is asked from).
        gameseq_init();
        Num_ship_classes = saved_ship_classes_;
        Multiplayer_disabled = 0;
        // The start options a test set would send the next main hall to
        // the network check.
        Cmdline_auto_multi = 0;
        Cmdline_startgame = 0;
        Cmdline_connect = nullptr;
        Cmdline_almission[0] = '\0';
        Player = &Players[0];
        PopupTest::TearDown();
    }

    // Full path of a file in the write location of the path type.
    static std::string path_of(int path_type, const std::string &name)
    {
        char buf[CF_MAX_PATH_LENGTH];
        EXPECT_TRUE(cf_build_path(buf, sizeof(buf), path_type, name.c_str()));
        return buf;
    }
    static std::string single_path(const std::string &name) { return path_of(CF_TYPE_SINGLE_PLAYERS, name); }
    static std::string multi_path(const std::string &name) { return path_of(CF_TYPE_MULTI_PLAYERS, name); }

    // Writes a pilot file through the pilot file code; age_s seconds old.
    static void make_pilot(const std::string &callsign, bool multi, int age_s, int rank = 0,
                           const std::string &image = "pilot01")
    {
        player p = player();
        p.squad_bitmap = -1;
        std::snprintf(p.callsign, sizeof(p.callsign), "%s", callsign.c_str());
        std::snprintf(p.pilot_image, sizeof(p.pilot_image), "%s", image.c_str());
        std::snprintf(p.squad_name, sizeof(p.squad_name), "%s", "Unassigned");
        p.flags = multi ? PLAYER_FLAG_IS_MULTI : 0;
        p.stats.rank = rank;
        ASSERT_EQ(pilot_file_write(&p), 0) << callsign;
        set_age(multi ? multi_path(callsign + ".plr") : single_path(callsign + ".pl2"), age_s);
    }
    static void set_age(const std::string &path, int age_s)
    {
        struct utimbuf t;
        t.actime = t.modtime = time(nullptr) - age_s;
        ASSERT_EQ(utime(path.c_str(), &t), 0) << path;
    }
    static bool exists(const std::string &path) { return std::filesystem::exists(path); }

    // One frame as the game loop runs it: the frame's input, the operating
    // system's events, then the screen's frame.
    void frame(const Input &in)
    {
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        os_poll();
        if (barracks_) {
            barracks_do_frame((float)in.dt_ms / 1000.0f);
        } else {
            player_select_do_frame();
        }
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = 0;
    }
    void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            frame(wait(10));
        }
    }
    // A click: pressed in one frame, released in the next.
    void click(int x, int y)
    {
        frame(press_at(x, y));
        frame(release_at(x, y));
        frame(at(x, y));
    }
    // The input of one typed character (letters, digits, blank, "_", "-").
    static Input char_in(char c)
    {
        Input in;
        if (c >= 'a' && c <= 'z') {
            in.key = (SDLKey)(SDLK_a + (c - 'a'));
        } else if (c >= 'A' && c <= 'Z') {
            in.key = (SDLKey)(SDLK_a + (c - 'A'));
            in.shift = true;
        } else if (c >= '0' && c <= '9') {
            in.key = (SDLKey)(SDLK_0 + (c - '0'));
        } else if (c == ' ') {
            in.key = SDLK_SPACE;
        } else if (c == '-') {
            in.key = SDLK_MINUS;
        } else if (c == '_') {
            in.key = SDLK_MINUS;
            in.shift = true;
        } else if (c == '.') {
            in.key = SDLK_PERIOD;
        }
        return in;
    }
    void type(const std::string &text)
    {
        for (char c : text) {
            frame(char_in(c));
        }
    }
    // Runs one frame with input in, answering the popups it opens with
    // answers (one key each); the text of the first popup into shown.
    popuptest::PopupRun answered(const Input &in, const std::vector<Input> &answers, std::string *shown = nullptr)
    {
        return run(answers, [&] { frame(in); }, 60, [&](int) {
            if (shown && shown->empty() && popup_active()) {
                *shown = Popup_info.raw_text;
            }
        });
    }

    // Whether running body started interface sound n.
    template <typename F> bool plays(int n, F body)
    {
        const int before = Snds_iface_handle[n];
        body();
        return Snds_iface_handle[n] != before;
    }

    static std::vector<int> events()
    {
        std::vector<int> out;
        const gameseq_level *l = gameseq_get_level(gameseq_get_depth());
        for (int i = l->head; i != l->tail; i = (i + 1) % GS_QUEUE_SIZE) {
            out.push_back(l->events[i]);
        }
        return out;
    }
    static std::vector<std::string> names()
    {
        return std::vector<std::string>(Player_select_names, Player_select_names + Player_select_count);
    }
    static std::string last_player()
    {
        const char *v = settings_read_string(nullptr, "LastPlayer", nullptr);
        return v ? v : "(none)";
    }

    bool barracks_ = false;
    int saved_ship_classes_ = 0;
};

}  // namespace pilotscreens

#endif
