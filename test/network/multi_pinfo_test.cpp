// The pilot information popup headless: its own modal loop driven frame by
// frame through the renderer's flip (scripted keys and clicks over the
// bundled "PilotInfo" art and mask), what it draws on the recording
// renderer (labels, values, the callsign, the image boxes), the interface
// sounds it starts, stepping between participants, the medals screen, the
// texture detail, a participant leaving while it is up (also through the
// network step behind it), and the opening from the debriefing's player
// list.

#include "network/multiui.h"
#include "network/multi_pinfo_internal.h"

#include "../missionui/debrief_fixture.h"
#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "io/key.h"
#include "network/multi.h"
#include "network/multi_xfer.h"
#include "network/multiutil.h"
#include "playerman/player.h"
#include "stats/scoring.h"
#include "support/flip_hook.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "missionui/missiondebrief_internal.h"
#include "gamesequence/gamesequence.h"
#include "corvessan2/corvessan2.h"
#include "ui/ui_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetRole;

// Button centres at 640x480: previous, next, medals, close.
const int PREVIOUS_XY[2] = {628, 274};
const int NEXT_XY[2] = {628, 316};
const int MEDALS_XY[2] = {192, 337};
const int CLOSE_XY[2] = {237, 346};

const int WATCHED_SOUNDS[] = {10, 18, 28, 29};

std::vector<Input> clicks_at(const int *xy)
{
    return click_frames(xy[0], xy[1]);
}

std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What one frame of the popup drew.
struct Frame {
    std::vector<DrawnText> texts;
    std::vector<std::string> bitmaps;  // the file of each bitmap made current
};

class PilotInfoPopup : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        testutil::copy_prefixed_files(from, to,
                                      {"PilotInfo", "2_PilotInfo", "PIB_", "2_PIB_", "MedalsDisplayEmpty",
                                       "Medals-m", "MEB_18"});
        const std::string players = std::string(TEST_BINARY_DIR) + "/data/players";
        std::filesystem::create_directories(game() + "/data/players/images");
        rescan();
        // What the file transfer brought from the other machines.
        multidata_ = std::string(cfile_user_dir()) + "data/multidata/";
        std::filesystem::create_directories(multidata_);
        std::filesystem::copy_file(players + "/images/pilot01.pcx", multidata_ + "pilot01.pcx");
        std::filesystem::copy_file(players + "/squads/squad01.pcx", multidata_ + "squad01.pcx");
        // A picture of another size than either box's.
        const testutil::ChildResult made = testutil::run_program(
            "/usr/bin/convert", {"-size", "100x90", "gradient:#408040-black", "-colors", "256", "-type", "Palette",
                                 "PCX:" + multidata_ + "odd.pcx"});
        ASSERT_EQ(made.exit_status, 0);
        // The local pilot's own portrait, and one that is still to come.
        std::filesystem::copy_file(players + "/images/pilot03.pcx", game() + "/data/players/images/pilot03.pcx");
        std::filesystem::copy_file(players + "/images/pilot02.pcx", game() + "/data/players/images/pilot02.pcx");
        rescan();
        bm_init();

        saved_state_.reset(new testutil::SavedNetState());
        for (int i = 0; i < 6; i++) {
            saved_players_.push_back(Players[i]);
        }
        role_.reset(new NetRole(NetRole::SERVER));
        const char *const callsigns[] = {"Host", "Finch", "Heron", "Server", "Ibis", "Jay"};
        for (int i = 0; i < 6; i++) {
            Players[i] = player();
            SAFE_STRCPY(Players[i].callsign, callsigns[i]);
            Players[i].squad_bitmap = -1;
            net_players[i] = net_player();
            net_players[i].player_id = (short)(100 + i);
            net_players[i].reliable_socket = -1;
            net_players[i].pilot = &Players[i];
        }
        Player = &Players[0];
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[1].flags = NPF_CONNECTED;
        net_players[2].flags = NPF_CONNECTED;
        // Entry 3 stands for a standalone server, entry 4 is free.
        net_players[3].flags = NPF_CONNECTED | NPF_SERVER;
        net_players[5].flags = NPF_CONNECTED;
        saved_ranks_num_ = Num_ranks;
        for (int i = 0; i < 3; i++) {
            saved_rank_names_[i] = Ranks[i].name;
            snprintf(Ranks[i].name, sizeof(Ranks[i].name), "Rank %d", i);
        }
        Num_ranks = 3;
        saved_detail_ = Detail.effects_detail;
        alpha_colors_init();
        recording_renderer::clear();
    }
    void TearDown() override
    {
        xfer_reset_all();
        Num_ranks = saved_ranks_num_;
        for (int i = 0; i < 3; i++) {
            SAFE_STRCPY(Ranks[i].name, saved_rank_names_[i].c_str());
        }
        Detail.effects_detail = saved_detail_;
        role_.reset();
        for (int i = 0; i < 6; i++) {
            Players[i] = saved_players_[i];
        }
        saved_state_.reset();
        UiSoundTest::TearDown();
    }

    // Runs the popup for the net player at index with the script's input,
    // one entry a frame (the first before the loop's first frame), then
    // Escape until it closes; each(n) runs after frame n's flip. What every
    // frame drew is kept in frames_, the watched sounds in heard_.
    void run(int index, const std::vector<Input> &script, const std::function<void(int)> &each = {})
    {
        frames_.clear();
        heard_.clear();
        size_t next = 0;
        auto queue_next = [&]() {
            ui_.queue(next < script.size() ? script[next++] : key_in(SDLK_ESCAPE));
        };
        snapshot_sounds();
        queue_next();
        recording_renderer::clear();
        {
            testutil::FlipHook hook([&](int n) {
                frames_.push_back(drawn());
                listen();
                if (each) {
                    each(n);
                }
                if (n > 400) {
                    pilot_info_popup_close();
                }
                queue_next();
            });
            const int saved_mode = gr_screen.mode;
            gr_screen.mode = GR_OPENGL;
            pilot_info_popup_frame(index);
            gr_screen.mode = saved_mode;
            frames_run_ = hook.frames();
        }
        listen();
    }

    Frame drawn()
    {
        Frame f;
        int set = -1;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_set_bitmap" && !call.args.empty()) {
                set = (int)call.args[0];
                char name[MAX_FILENAME_LEN] = {};
                bm_get_filename(set, name);
                f.bitmaps.push_back(name);
            }
        }
        for (const drawn_text &t : recording_renderer::texts()) {
            f.texts.push_back({t.text, t.r, t.g, t.b, t.x, t.y});
        }
        recording_renderer::clear();
        return f;
    }

    void snapshot_sounds()
    {
        for (int n : WATCHED_SOUNDS) {
            sound_stamp_[n] = Snds_iface_handle[n];
        }
    }
    void listen()
    {
        for (int n : WATCHED_SOUNDS) {
            if (Snds_iface_handle[n] != sound_stamp_[n]) {
                heard_.push_back(n);
                sound_stamp_[n] = Snds_iface_handle[n];
            }
        }
    }

    // The text drawn at (x, y) in the frame, "" when none.
    static std::string text_at(const Frame &f, int x, int y)
    {
        for (const DrawnText &t : f.texts) {
            if (t.x == x && t.y == y) {
                return t.text;
            }
        }
        return "";
    }
    static const DrawnText *find(const Frame &f, const std::string &text)
    {
        for (const DrawnText &t : f.texts) {
            if (t.text == text) {
                return &t;
            }
        }
        return nullptr;
    }
    // The callsign shown in the frame (drawn at the label column's top).
    static std::string callsign(const Frame &f) { return text_at(f, 215, 163); }

    void allow_images(bool local, bool netgame_allows)
    {
        net_players[0].local_options.flags = local ? 0x1 : 0;
        netgame.options.flags = netgame_allows ? 0x2 : 0;
    }

    std::unique_ptr<testutil::SavedNetState> saved_state_;
    std::unique_ptr<NetRole> role_;
    std::vector<player> saved_players_;
    std::string saved_rank_names_[3];
    int saved_ranks_num_ = 0;
    int saved_detail_ = 0;
    std::vector<Frame> frames_;
    std::vector<int> heard_;
    int frames_run_ = 0;
    int sound_stamp_[80] = {};
    std::string multidata_;
};

// A complete record: the nine labels at the label column and their values
// at the value column, at the Part's distances below the callsign line; the
// hit percentages cut to whole numbers.
TEST_F(PilotInfoPopup, ACompleteRecordShowsEveryStatisticBesideItsLabel)
{
    scoring_record &s = Players[1].stats;
    s.rank = 2;
    s.missions_flown = 12;
    s.flight_time = 3 * 3600 + 25;
    s.last_flown = 1700000000;  // 22:13:20 on 14 November 2023, UTC
    s.kill_count = 37;
    s.primary_shots_fired = 1000;
    s.primary_shots_hit = 339;
    s.secondary_shots_fired = 7;
    s.secondary_shots_hit = 5;
    run(1, {wait(10)});
    ASSERT_FALSE(frames_.empty());
    const Frame &f = frames_[0];

    EXPECT_EQ(callsign(f), "Finch");
    EXPECT_EQ(text_at(f, 460, 163), "All Time Stats");
    const DrawnText *name = find(f, "Finch");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::vector<int>({name->r, name->g, name->b}), std::vector<int>({185, 185, 255}));

    const struct {
        const char *label;
        int dy;
        const char *value;
    } lines[] = {
        {"Rank", 15, "Rank 2"},
        {"Missions Flown", 35, "12"},
        {"Flight Time", 45, "3:00:25"},
        {"Last Flown", 55, "11/14/23 22:13"},
        {"Total Kills", 75, "37"},
        {"Primary Shots Fired", 95, "1000"},
        {"Primary Hit %", 105, "33%"},
        {"Secondary Shots Fired", 125, "7"},
        {"Secondary Hit %", 135, "71%"},
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.label);
        EXPECT_EQ(text_at(f, 215, 163 + l.dy), l.label);
        EXPECT_EQ(text_at(f, 460, 163 + l.dy), l.value);
        const DrawnText *label = find(f, l.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(std::vector<int>({label->r, label->g, label->b}), std::vector<int>({105, 105, 105}));
    }
}

// A pilot who never flew nor fired: "No missions flown", zero hit
// percentages; a rank outside the table has no name.
TEST_F(PilotInfoPopup, AnEmptyRecordShowsZerosAndNoMissionsFlown)
{
    scoring_clear(&Players[2].stats);
    Players[2].stats.rank = 50;
    run(2, {wait(10)});
    ASSERT_FALSE(frames_.empty());
    const Frame &f = frames_[0];
    EXPECT_EQ(callsign(f), "Heron");
    EXPECT_EQ(text_at(f, 460, 163 + 15), "");
    EXPECT_EQ(text_at(f, 460, 163 + 35), "0");
    EXPECT_EQ(text_at(f, 460, 163 + 45), "0:00");
    EXPECT_EQ(text_at(f, 460, 163 + 55), "No missions flown");
    EXPECT_EQ(text_at(f, 460, 163 + 105), "0%");
    EXPECT_EQ(text_at(f, 460, 163 + 135), "0%");
}

// At 1024x768 the popup takes the "2_" art and the larger layout.
TEST_F(PilotInfoPopup, AtTheHighResolutionTheLayoutIsTheLargeOne)
{
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    recording_renderer::install();
    Players[1].stats.missions_flown = 4;
    SAFE_STRCPY(Players[1].squad_image, "squad01.pcx");
    run(1, {wait(10)});
    ASSERT_FALSE(frames_.empty());
    const Frame &f = frames_[0];
    EXPECT_EQ(text_at(f, 335, 261), "Finch");
    EXPECT_EQ(text_at(f, 650, 261), "All Time Stats");
    EXPECT_EQ(text_at(f, 335, 261 + 35), "Missions Flown");
    EXPECT_EQ(text_at(f, 650, 261 + 35), "4");
    EXPECT_EQ(text_at(f, 335, 261 + 135), "Secondary Hit %");
    const DrawnText *none = find(f, "No/Invalid Image");
    ASSERT_NE(none, nullptr);
    int w = 0;
    gr_get_string_size(&w, nullptr, none->text.c_str());
    EXPECT_EQ(none->x, 35 + (256 - w) / 2);
    EXPECT_EQ(none->y, 254);
    bool background = false;
    bool squad = false;
    for (const std::string &b : f.bitmaps) {
        background = background || strncasecmp(b.c_str(), "2_PilotInfo.", 12) == 0 || b == "2_PilotInfo";
        squad = squad || strncasecmp(b.c_str(), "squad01", 7) == 0;
    }
    EXPECT_TRUE(background);
    EXPECT_TRUE(squad);
}

// Flight times past nine hours, which a fixed-point time cannot hold.
TEST(PilotInfoValues, LongFlightTimesKeepTheirHours)
{
    const struct {
        int seconds;
        const char *text;
    } cases[] = {
        {0, "0:00"}, {59, "0:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {32767, "9:06:07"}, {32768, "9:06:08"},
        {144000 + 61, "40:01:01"}, {-5, "0:00"},
    };
    for (const auto &c : cases) {
        scoring_record s = {};
        s.flight_time = c.seconds;
        char values[PILOT_INFO_NUM_STATS][PILOT_INFO_TEXT_LEN];
        pilot_info_format_stats(&s, values);
        EXPECT_STREQ(values[PILOT_INFO_FLIGHT_TIME], c.text) << c.seconds;
    }
}

TEST(PilotInfoValues, HitPercentagesAreCutToWholeNumbers)
{
    const struct {
        uint hits, shots;
        int percent;
    } cases[] = {
        {0, 0, 0}, {5, 0, 0}, {1, 3, 33}, {2, 3, 66}, {5, 7, 71}, {7, 7, 100}, {4000000000u, 4000000000u, 100},
        {3000000000u, 4000000000u, 75},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pilot_info_hit_percent(c.hits, c.shots), c.percent) << c.hits << "/" << c.shots;
    }
}

// The last-flown date is UTC whatever the local zone; 0 means never.
TEST(PilotInfoValues, TheLastFlownDateIsWrittenInUtc)
{
    const char *old_tz = getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    const struct {
        int32_t when;
        const char *text;
    } cases[] = {
        {0, "No missions flown"},
        {1700000000, "11/14/23 22:13"},
        {86399, "01/01/70 23:59"},
        {-1, "12/31/69 23:59"},
        {951782400, "02/29/00 00:00"},
    };
    for (const auto &c : cases) {
        char out[64] = "x";
        pilot_info_format_last_flown(c.when, out, (int)sizeof(out));
        EXPECT_STREQ(out, c.text) << c.when;
    }
    // Too small a buffer gives an empty text, not a cut date.
    char small[6] = "x";
    pilot_info_format_last_flown(1700000000, small, (int)sizeof(small));
    EXPECT_STREQ(small, "");
    if (old_tz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// The image boxes: an image the transfer brought at its size is drawn; one of
// another size, or no name, says "No/Invalid Image"; one on its way says
// "Image Transferring"; one not here yet says "Waiting" when images are
// taken and allowed, else "No Image". The local pilot's own images need no
// transfer.
TEST_F(PilotInfoPopup, TheImageBoxesShowTheImageOrWhyNot)
{
    // A transfer of pilot02 to entry 1 is under way.
    ASSERT_GE(xfer_send_file(11, "pilot02.pcx", CF_TYPE_ANY, 0), 0);
    const struct {
        const char *what;
        int index;
        const char *pilot_image, *squad_image;
        bool local, allowed;
        const char *pilot_text, *squad_text;  // null: the image is drawn
        const char *pilot_file, *squad_file;  // what is drawn
    } cases[] = {
        {"both transferred", 1, "pilot01.pcx", "squad01.pcx", true, true, nullptr, nullptr, "pilot01", "squad01"},
        {"names without extension", 1, "pilot01", "squad01", true, true, nullptr, nullptr, "pilot01", "squad01"},
        {"no names", 1, "", "", true, true, "No/Invalid Image", "No/Invalid Image", nullptr, nullptr},
        {"wrong sizes", 1, "odd.pcx", "pilot01.pcx", true, true, "No/Invalid Image", "No/Invalid Image", nullptr,
         nullptr},
        {"still to come, wanted", 2, "pilot09.pcx", "squad09.pcx", true, true, "Waiting", "Waiting", nullptr, nullptr},
        {"refused locally", 2, "pilot09.pcx", "squad09.pcx", false, true, "No Image", "No Image", nullptr, nullptr},
        {"not allowed by the game", 2, "pilot09.pcx", "squad09.pcx", true, false, "No Image", "No Image", nullptr,
         nullptr},
        {"on its way", 2, "pilot02.pcx", "squad09.pcx", true, true, "Image Transferring", "Waiting", nullptr, nullptr},
        {"a bundled portrait never transferred", 2, "pilot03.pcx", "", true, true, "Waiting", "No/Invalid Image",
         nullptr, nullptr},
        {"the local pilot's own", 0, "pilot03.pcx", "", true, true, nullptr, "No/Invalid Image", "pilot03", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        allow_images(c.local, c.allowed);
        SAFE_STRCPY(Players[c.index].pilot_image, c.pilot_image);
        SAFE_STRCPY(Players[c.index].squad_image, c.squad_image);
        run(c.index, {wait(10)});
        ASSERT_FALSE(frames_.empty());
        const Frame &f = frames_[0];
        // Texts are centred in their boxes at the boxes' tops.
        auto box_text = [&f](int x, int w, int y) {
            for (const DrawnText &t : f.texts) {
                int tw = 0;
                gr_get_string_size(&tw, nullptr, t.text.c_str());
                if (t.y == y && t.x == x + (w - tw) / 2) {
                    return t.text;
                }
            }
            return std::string();
        };
        EXPECT_EQ(box_text(22, 160, 159), c.pilot_text ? c.pilot_text : "");
        EXPECT_EQ(box_text(22, 128, 299), c.squad_text ? c.squad_text : "");
        auto drew = [&f](const char *file) {
            for (const std::string &b : f.bitmaps) {
                if (strcasecmp(b.c_str(), (std::string(file) + ".pcx").c_str()) == 0 ||
                    strcasecmp(b.c_str(), file) == 0) {
                    return true;
                }
            }
            return false;
        };
        if (c.pilot_file) {
            EXPECT_TRUE(drew(c.pilot_file));
        }
        if (c.squad_file) {
            EXPECT_TRUE(drew(c.squad_file));
        }
        EXPECT_FALSE(drew("odd"));
    }
}

// An image that arrives while the popup is up is loaded and drawn from the
// next frame on.
TEST_F(PilotInfoPopup, AnImageThatArrivesWhileUpIsShown)
{
    allow_images(true, true);
    SAFE_STRCPY(Players[1].pilot_image, "pilot04.pcx");
    const std::string arrived = multidata_ + "pilot04.pcx";
    run(1, {wait(10), wait(10), wait(10), wait(10)}, [&](int n) {
        if (n == 2) {
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/players/images/pilot02.pcx", arrived);
        }
    });
    ASSERT_GE(frames_.size(), 4u);
    EXPECT_NE(find(frames_[0], "Waiting"), nullptr);
    EXPECT_EQ(find(frames_[3], "Waiting"), nullptr);
    bool drawn = false;
    for (const std::string &b : frames_[3].bitmaps) {
        drawn = drawn || strncasecmp(b.c_str(), "pilot04", 7) == 0;
    }
    EXPECT_TRUE(drawn);
}

// Previous and next step over free slots and a standalone server; at either
// end the refusal sound plays and the shown pilot stays.
TEST_F(PilotInfoPopup, PreviousAndNextStopAtTheEndsWithTheRefusalSound)
{
    const std::vector<Input> script = std::vector<Input>{wait(10)} + clicks_at(NEXT_XY) + clicks_at(NEXT_XY) +
                                      clicks_at(NEXT_XY) + clicks_at(PREVIOUS_XY) + clicks_at(PREVIOUS_XY) +
                                      clicks_at(PREVIOUS_XY) + clicks_at(PREVIOUS_XY);
    run(1, script);
    std::vector<std::string> shown;
    for (const Frame &f : frames_) {
        const std::string c = callsign(f);
        if (shown.empty() || shown.back() != c) {
            shown.push_back(c);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Finch", "Heron", "Jay", "Heron", "Finch", "Host"}));
    EXPECT_EQ(heard_, (std::vector<int>{28, 18, 18, 10, 18, 18, 18, 10, 29}));
}

// The Close button and Escape both end it, each with the closing sound; the
// texture detail is 4 while it is up and what it was afterwards.
TEST_F(PilotInfoPopup, CloseAndEscapeEndItAndTheTextureDetailComesBack)
{
    for (int detail : {0, 2, 4}) {
        for (bool by_button : {true, false}) {
            SCOPED_TRACE(std::to_string(detail) + (by_button ? " close button" : " escape"));
            Detail.effects_detail = detail;
            std::vector<int> during;
            run(1, by_button ? std::vector<Input>{wait(10)} + clicks_at(CLOSE_XY) : std::vector<Input>{wait(10)},
                [&during](int) { during.push_back(Detail.effects_detail); });
            EXPECT_EQ(Detail.effects_detail, detail);
            EXPECT_EQ(pilot_info_popup_active(), 0);
            ASSERT_FALSE(during.empty());
            EXPECT_EQ(during.front(), 4);
            EXPECT_EQ(heard_.front(), 28);
            EXPECT_EQ(heard_.back(), 29);
            // Closed by the button before the script's end: no Escape was needed.
            EXPECT_EQ(frames_run_, by_button ? 4 : 1);
        }
    }
}

// A popup already up opens no second one; a slot without a connected player
// opens nothing; without a saved picture of the screen or without its art
// the popup returns at once, the sounds still play and the texture detail
// is untouched.
TEST_F(PilotInfoPopup, WithoutItsArtItReturnsAtOnceAndASecondOpenDoesNothing)
{
    Detail.effects_detail = 1;
    std::vector<int> frames_inside;
    run(1, {wait(10), wait(10)}, [&](int n) {
        if (n == 1) {
            EXPECT_EQ(pilot_info_popup_active(), 1);
            pilot_info_popup_frame(2);
            frames_inside.push_back(n);
        }
    });
    EXPECT_EQ(frames_inside, std::vector<int>{1});
    EXPECT_EQ(frames_run_, 2) << "the nested open ran no loop of its own";
    for (const Frame &f : frames_) {
        EXPECT_EQ(callsign(f), "Finch");
    }

    heard_.clear();
    run(4, {});
    EXPECT_EQ(frames_run_, 0);
    EXPECT_TRUE(heard_.empty()) << "a free slot opens nothing";

    // A screen that cannot be saved: the same.
    int (*const saved_save)() = gr_screen.gf_save_screen;
    gr_screen.gf_save_screen = []() { return -1; };
    run(1, {});
    gr_screen.gf_save_screen = saved_save;
    EXPECT_EQ(frames_run_, 0);
    EXPECT_EQ(heard_, (std::vector<int>{28, 29}));
    EXPECT_EQ(Detail.effects_detail, 1);
    EXPECT_EQ(pilot_info_popup_active(), 0);

    std::filesystem::remove(game() + "/data/interface/PilotInfo.pcx");
    rescan();
    bm_init();
    run(1, {});
    EXPECT_EQ(frames_run_, 0);
    EXPECT_EQ(heard_, (std::vector<int>{28, 29}));
    EXPECT_EQ(Detail.effects_detail, 1);
    EXPECT_EQ(pilot_info_popup_active(), 0);
}

// The medals button opens the shown pilot's medals in their own loop; Escape
// there comes back to the popup; a close request ends both.
TEST_F(PilotInfoPopup, TheMedalsButtonShowsTheShownPilotsMedals)
{
    run(2, std::vector<Input>{wait(10)} + clicks_at(MEDALS_XY) + std::vector<Input>{wait(10), key_in(SDLK_ESCAPE),
                                                                                        wait(10), wait(10)});
    // Frames of the medals screen draw its background; the popup's draw its
    // own and the callsign at its place.
    std::vector<std::string> screens;
    for (const Frame &f : frames_) {
        bool medals = false;
        for (const std::string &b : f.bitmaps) {
            medals = medals || strncasecmp(b.c_str(), "MedalsDisplayEmpty", 18) == 0;
        }
        const std::string s = medals ? "medals" : "popup";
        if (medals) {
            EXPECT_NE(find(f, "Heron"), nullptr) << "the medals of the shown pilot";
        }
        if (screens.empty() || screens.back() != s) {
            screens.push_back(s);
        }
    }
    EXPECT_EQ(screens, (std::vector<std::string>{"popup", "medals", "popup"}));
    EXPECT_EQ(heard_.front(), 28);
    EXPECT_NE(std::find(heard_.begin(), heard_.end(), 18), heard_.end());

    run(2, std::vector<Input>{wait(10)} + clicks_at(MEDALS_XY) + std::vector<Input>{wait(10), wait(10), wait(10)},
        [](int n) {
            if (n == 8) {
                pilot_info_popup_close();
            }
        });
    EXPECT_EQ(frames_run_, 8);
    EXPECT_EQ(pilot_info_popup_active(), 0);
}

// A participant leaving while shown: the popup moves to the previous one,
// else the next, and closes when nobody is left; another leaving changes
// nothing.
TEST_F(PilotInfoPopup, AParticipantLeavingMovesThePopupOnOrClosesIt)
{
    testutil::RecordingTransport transport;
    const uint host = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    const uint standalone = NPF_CONNECTED | NPF_SERVER;
    const struct {
        const char *what;
        uint local_flags;  // entry 0, the server
        int shown;
        std::vector<int> connected;  // besides the local entry 0
        int leaving;
        const char *then;
    } cases[] = {
        {"to the previous", host, 2, {1, 2, 5}, 2, "Finch"},
        {"to the previous, the local pilot", host, 1, {1}, 1, "Host"},
        {"to the next past a standalone server", standalone, 1, {1, 2}, 1, "Heron"},
        {"another leaves", host, 2, {1, 2}, 1, "Heron"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        net_players[0].flags = c.local_flags;
        for (int i = 1; i < 6; i++) {
            net_players[i] = net_player();
            net_players[i].player_id = (short)(100 + i);
            net_players[i].reliable_socket = -1;
            net_players[i].pilot = &Players[i];
        }
        for (int i : c.connected) {
            net_players[i].flags = NPF_CONNECTED;
        }
        run(c.shown, {wait(10), wait(10), wait(10)}, [&c](int n) {
            if (n == 1) {
                multi_remove_player(&net_players[c.leaving], -1);
            }
        });
        ASSERT_GE(frames_.size(), 2u);
        EXPECT_EQ(callsign(frames_[1]), c.then);
    }

    // Nobody else: shown as the only participant besides a standalone server,
    // the popup closes at once.
    net_players[0].flags = standalone;
    for (int i = 1; i < 6; i++) {
        net_players[i] = net_player();
        net_players[i].reliable_socket = -1;
        net_players[i].pilot = &Players[i];
    }
    net_players[1].flags = NPF_CONNECTED;
    run(1, {wait(10), wait(10), wait(10)}, [](int n) {
        if (n == 1) {
            multi_remove_player(&net_players[1], -1);
        }
    });
    EXPECT_EQ(frames_run_, 1);
    EXPECT_EQ(pilot_info_popup_active(), 0);
}

// The network step goes on behind the popup: a kick of the shown player
// takes effect four seconds later inside the popup's loop, which moves on.
TEST_F(PilotInfoPopup, TheNetworkStepRunsBehindThePopup)
{
    testutil::RecordingTransport transport;
    net_players[0].flags |= NPF_NETWORKING;
    net_players[1].addr = testutil::test_address(5);
    net_players[2].addr = testutil::test_address(6);
    net_players[5].addr = testutil::test_address(7);
    multi_kick_player_reason(2, 0, 0);
    std::vector<Input> script(8, wait(1000));
    run(2, script);
    std::vector<std::string> shown;
    for (const Frame &f : frames_) {
        if (shown.empty() || shown.back() != callsign(f)) {
            shown.push_back(callsign(f));
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Heron", "Finch"}));
    EXPECT_FALSE(net_players[2].flags & NPF_CONNECTED);
}

// The debriefing of a netgame opens the popup for the player selected in
// its list with its Pilot Info button, inside the game frame of its state;
// the popup's own loop runs until Escape, and the debriefing goes on.
class PilotInfoFromDebrief : public debrieftest::DebriefMultiTest {
protected:
    void SetUp() override
    {
        DebriefMultiTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        testutil::copy_prefixed_files(from, game() + "/data/interface", {"PilotInfo", "2_PilotInfo", "PIB_", "2_PIB_"});
        rescan();
        saved_pilot_ = Players[1];
        Players[1] = player();
        std::strcpy(Players[1].callsign, "Finch");
        Players[1].squad_bitmap = -1;
        Players[1].stats.missions_flown = 7;
        net_players[1] = net_player();
        net_players[1].flags = NPF_CONNECTED;
        net_players[1].player_id = 101;
        net_players[1].pilot = &Players[1];
    }
    void TearDown() override
    {
        net_players[1] = net_player();
        Players[1] = saved_pilot_;
        DebriefMultiTest::TearDown();
    }

    // One pass of the game's frame for the debriefing state; the chat box
    // that refreshes the mouse record in multiplayer is still to come, so the
    // frame does it.
    void game_frame(const Input &in)
    {
        frame(
            []() {
                ui_mouse_process();
                game_do_state(GS_STATE_DEBRIEF);
            },
            in);
    }
    void click(int x, int y)
    {
        for (const Input &in : click_frames(x, y)) {
            game_frame(in);
        }
    }

    player saved_pilot_;
};

TEST_F(PilotInfoFromDebrief, ThePilotInfoButtonOpensThePopupForTheSelectedPlayer)
{
    enter_from(GS_STATE_GAME_PLAY);
    game_frame(wait(10));
    ASSERT_EQ(Debrief_num_players, 2);
    const int h = gr_get_font_height();
    click(430, 280 + h + h / 2);  // Finch, the list's second row

    std::vector<std::string> shown;
    std::vector<std::string> missions;
    int popup_frames = 0;
    const int opened = Snds_iface_handle[28];
    testutil::FlipHook hook([&](int) {
        if (!pilot_info_popup_active()) {
            recording_renderer::clear();
            return;
        }
        popup_frames++;
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.x == 215 && t.y == 163) {
                shown.push_back(t.text);
            }
            if (t.x == 460 && t.y == 163 + 35) {
                missions.push_back(t.text);
            }
        }
        recording_renderer::clear();
        ui_.queue(popup_frames >= 3 ? key_in(SDLK_ESCAPE) : wait(10));
    });
    click(470, 396);  // Pilot Info
    EXPECT_EQ(popup_frames, 3);
    EXPECT_EQ(shown, (std::vector<std::string>(3, "Finch")));
    // The debriefing counts the mission just flown into the all-time record.
    EXPECT_EQ(missions, (std::vector<std::string>(3, "8")));
    EXPECT_NE(Snds_iface_handle[28], opened);
    EXPECT_EQ(pilot_info_popup_active(), 0);

    // The debriefing goes on, and asks no second time.
    popup_frames = 0;
    game_frame(wait(10));
    game_frame(wait(10));
    EXPECT_EQ(popup_frames, 0);
    EXPECT_EQ(Debrief_inited, 1);
}

}  // namespace
