// The whole road in a real window: the built game on the bundled data set,
// driven through its window with keys and clicks as a new player would
// play. A pilot is typed in, the main hall's ready-room door opens the
// first mission of our campaign, its story, command briefing, briefing,
// ship selection and weapon loadout pass, the player flies a few seconds and fires, jumps out, reads
// the debriefing and its statistics and accepts; the next mission's
// briefing is left for the main hall and the exit door ends the program.
// Each screen is recognised in the game's own screenshots by its known
// regions and colours. Afterwards the pilot file and the campaign save are
// read back through the game's readers with the mission recorded, and a
// second start lists the pilot, enters the hall with it and shows its
// statistics in the barracks. A second road takes a pilot whose campaign
// stands at the strike through its red alert into the recall. Then what the
// player made against what goes wrong: a damaged pilot file refused on the
// pilot screen, the campaign's progress through a start on a full disk, and
// damaged copies of the data (a mission missing for the ready room and for
// "-start_mission", a player ship whose model cannot be read).

#include "cfile/cfile.h"
#include "cutscene/cutscenes.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const char *const CALLSIGN = "Road";

const gltest::rgb TAB_RED = {206, 49, 49};
const gltest::rgb BUTTON_BLUE = {57, 90, 140};
const gltest::rgb FIGHTER_BLUE = {66, 165, 255};
const gltest::rgb COMMIT_DARK = {24, 41, 57};

struct Rect {
    int x, y, w, h;
};

double share(const gltest::tga_image &shot, const Rect &r, const gltest::rgb &c)
{
    return screentest::Driver::share_near(shot, r.x, r.y, r.w, r.h, c, 12);
}

// ---- What each screen must show (1024x768 interface) ----

// The pilot screen: the Single button lit red beside the blue Multi one.
bool pilot_screen(const gltest::tga_image &s)
{
    return share(s, {690, 136, 60, 10}, TAB_RED) > 0.9 && share(s, {770, 136, 60, 10}, BUTTON_BLUE) > 0.9;
}

// The main hall, uncovered: the hall's picture at its exit hatch and its
// campaign map table (doors that the pointer opens show their frames).
bool main_hall(const gltest::tga_image &s)
{
    static const gltest::tga_image hall =
        screentest::read_picture(screentest::bundled_root() + "/data/interface/2_MainHall1.pcx");
    return hall.ok && screentest::share_like(s, hall, 845, 645, 110, 30) > 0.9 &&
           screentest::share_like(s, hall, 250, 628, 90, 30) > 0.9;
}

// The mission screens' tabs (briefing, ship selection, weapon loadout):
// only the current one red.
bool mission_tab(const gltest::tga_image &s, int current)
{
    for (int tab = 0; tab < 3; tab++) {
        const double red = share(s, {16, 9 + 25 * tab, 28, 14}, TAB_RED);
        if ((tab == current) != (red > 0.9)) {
            return false;
        }
    }
    return true;
}

bool briefing(const gltest::tga_image &s)
{
    return mission_tab(s, 0) && share(s, {925, 695, 40, 20}, COMMIT_DARK) > 0.8;
}

// Flight: the HUD's green over black space around the centre.
// The target monitor's 3-D view and the middles of the two shield icons
// (1024x768 HUD).
const Rect MONITOR_VIEW = {8, 629, 131, 112};
const Rect PLAYER_SHIELD_ICON = {634 + 40, 670 + 25, 32, 40};
const Rect TARGET_SHIELD_ICON = {292 + 40, 670 + 25, 32, 40};

// Pixels of the box brighter than dark space.
int lit_in(const gltest::tga_image &s, const Rect &b)
{
    return screentest::Driver::count_where(s, b.x, b.y, b.w, b.h,
                                           [](const gltest::rgb &c) { return c.r + c.g + c.b > 90; });
}

bool in_flight(const gltest::tga_image &s)
{
    const int green = screentest::Driver::count_where(
        s, 260, 180, 500, 580, [](const gltest::rgb &c) { return c.g > 90 && c.r < 60 && c.b < 60; });
    const int black = screentest::Driver::count_where(
        s, 0, 0, 1024, 160, [](const gltest::rgb &c) { return c.r < 30 && c.g < 30 && c.b < 30; });
    return green > 500 && black > 1024 * 150;
}

// The debriefing: its first tab red at the top left and the blue Accept
// button at the bottom right.
bool debriefing(const gltest::tga_image &s, int tab)
{
    return share(s, {14, 6 + 32 * tab, 10, 14}, TAB_RED) > 0.9 && share(s, {925, 697, 30, 15}, BUTTON_BLUE) > 0.9;
}

// The red alert screen: its title row above the orders box, counted in
// plainly red pixels (it pulses between full red and dark).
int red_alert_title_red(const gltest::tga_image &s)
{
    return screentest::Driver::count_where(s, 52, 150, 785, 50,
                                           [](const gltest::rgb &c) { return c.r > 150 && c.g < 70 && c.b < 70; });
}

// The barracks: the Single tab lit red beside the blue Multi one at the
// top, and the pilot's all-time statistics drawn (a value on the line of
// the primary shots).
const Rect PRIMARY_SHOTS_VALUE = {286, 375, 60, 12};
const Rect SECONDARY_SHOTS_VALUE = {286, 447, 60, 12};

bool barracks(const gltest::tga_image &s)
{
    const Rect &v = PRIMARY_SHOTS_VALUE;
    return share(s, {525, 5, 55, 25}, TAB_RED) > 0.9 && share(s, {600, 5, 60, 25}, BUTTON_BLUE) > 0.9 &&
           screentest::Driver::count_where(s, v.x, v.y, v.w, v.h, [](const gltest::rgb &c) {
               return c.r > 60 && c.g > 60 && c.b > 60;
           }) > 5;
}

// The red alert screen: its blue Replay and Continue buttons in the bottom
// corners.
bool red_alert_screen(const gltest::tga_image &s)
{
    return share(s, {10, 720, 50, 35}, BUTTON_BLUE) > 0.9 && share(s, {930, 700, 75, 50}, BUTTON_BLUE) > 0.9;
}

// The command briefing (1024x768): its blue Go button, and the stage's
// animation in its box, whose dark scene covers most of the box (the
// screen's background there is lighter).
const Rect CMD_BRIEF_ANIM = {294, 513, 200, 120};

bool command_briefing(const gltest::tga_image &s)
{
    const Rect &b = CMD_BRIEF_ANIM;
    const int dark = screentest::Driver::count_where(s, b.x, b.y, b.w, b.h,
                                                     [](const gltest::rgb &c) { return c.r + c.g + c.b < 60; });
    return share(s, {925, 697, 30, 15}, BUTTON_BLUE) > 0.9 && dark > b.w * b.h / 2;
}

// The story screen (1024x768): the story's text in the kit's grey inside its
// window, and the burst's fire in its picture beside it.
bool story(const gltest::tga_image &s)
{
    const int text = screentest::Driver::count_where(s, 52, 52, 395, 400, [](const gltest::rgb &c) {
        return c.r > 60 && c.r < 160 && c.r == c.g && c.g == c.b;
    });
    const int fire = screentest::Driver::count_where(s, 470, 100, 120, 120, [](const gltest::rgb &c) {
        return c.r > 150 && c.r > c.b + 80;
    });
    return text > 1000 && fire > 50;
}

// White pixels of a mission's title line, centred 96 pixels down.
int title_pixels(const gltest::tga_image &s)
{
    return screentest::Driver::count_where(s, 312, 90, 400, 24,
                                           [](const gltest::rgb &c) { return c.r > 150 && c.g > 150 && c.b > 150; });
}

// A dot of the wingman gauge's lone-wing diamond (1024x768): slots 0-2 at
// their places, six pixels square; a live ship's dot a filled square inside
// the six (green, red at half hull or less, brighter while it flashes), a
// dead one's a red cross from corner to corner.
enum { DOT_NONE, DOT_LIVE, DOT_BRIGHT, DOT_HALF_HULL, DOT_DEAD };
int dot_at(const gltest::tga_image &s, int slot)
{
    static const int at[3][2] = {{971, 159}, {964, 167}, {978, 167}};
    const gltest::rgb middle = s.at(at[slot][0] + 2, at[slot][1] + 2);
    const gltest::rgb corner = s.at(at[slot][0], at[slot][1]);
    if (corner.r > 100 && corner.g < 30 && corner.b < 30) {
        return DOT_DEAD;
    }
    if (middle.g > 190 && middle.r < 40 && middle.b < 40) {
        return DOT_BRIGHT;
    }
    if (middle.g > 90 && middle.r < 40 && middle.b < 40) {
        return DOT_LIVE;
    }
    if (middle.r > 190 && middle.g < 20) {
        return DOT_BRIGHT;
    }
    if (middle.r > 100 && middle.g < 20) {
        return DOT_HALF_HULL;
    }
    return DOT_NONE;
}

// ---- The lab (its skin: art/labskin.sh, interface.tbl's "#Lab") ----

// A horizontal run of pixels: x, and its width.
struct Span {
    int x, w;
};

// The lab's buttons along a row of its toolbars: runs of lit pixels (the
// buttons' faces) at least 20 wide; the gaps between them are dark.
std::vector<Span> lab_buttons_on_row(const gltest::tga_image &s, int y)
{
    std::vector<Span> out;
    int start = -1;
    for (int x = 0; x <= s.width; x++) {
        const bool lit = x < s.width && [&] {
            const gltest::rgb c = s.at(x, y);
            return c.r + c.g + c.b > 120;
        }();
        if (lit && start < 0) {
            start = x;
        } else if (!lit && start >= 0) {
            if (x - start >= 20) {
                out.push_back({start, x - start});
            }
            start = -1;
        }
    }
    return out;
}

// The main toolbar's row and the weapons toolbar's row (buttons 18 high
// inside a 1-pixel frame).
const int LAB_TOOLBAR_Y = 10;
const int LAB_WEAPONS_TOOLBAR_Y = 30;

// The lab with its two toolbars: the main one with buttons buttons, the
// weapons one with two, each face in the skin's blue.
bool lab_screen(const gltest::tga_image &s, size_t buttons)
{
    const std::vector<Span> top = lab_buttons_on_row(s, LAB_TOOLBAR_Y);
    const std::vector<Span> weapons = lab_buttons_on_row(s, LAB_WEAPONS_TOOLBAR_Y);
    if (top.size() != buttons || weapons.size() != 2) {
        return false;
    }
    for (const Span &r : top) {
        if (share(s, {r.x + 2, 3, 3, 14}, {36, 64, 95}) < 0.5) {
            return false;
        }
    }
    return true;
}

// The line height of the bundled interface font (the sixth word of its
// header), which the lab's tree items are spaced by.
int interface_font_height()
{
    const std::string font = testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/fonts/font01.bf");
    if (font.size() < 24) {
        return 0;
    }
    const unsigned char *h = reinterpret_cast<const unsigned char *>(font.data()) + 20;
    return h[0] | h[1] << 8 | h[2] << 16 | h[3] << 24;
}

// The tree of a lab tree window (the window at (50, 50), its tree 3 pixels
// in and 20 down, the items 2 further in and down, one line each).
const int LAB_TREE_X = 55;
const int LAB_TREE_Y = 72;

// The number of tree items shown: lines from the top holding grey, white
// or light blue text.
size_t lab_tree_rows(const gltest::tga_image &s, int line_h)
{
    size_t rows = 0;
    for (int y = LAB_TREE_Y; line_h > 3 && y + line_h < s.height; y += line_h) {
        const int text = screentest::Driver::count_where(s, LAB_TREE_X + 1, y + 2, 120, line_h - 4,
                                                         [](const gltest::rgb &c) {
                                                             const bool grey = c.r > 60 && std::abs(c.r - c.b) < 30 &&
                                                                               std::abs(c.r - c.g) < 30;
                                                             return grey || (c.r > 140 && c.b > 200);
                                                         });
        if (text < 3) {
            break;
        }
        rows++;
    }
    return rows;
}

// The middle of the screen, where the lab draws its model.
const Rect LAB_VIEW = {312, 234, 400, 300};

int lab_view_lit(const gltest::tga_image &s)
{
    return lit_in(s, LAB_VIEW);
}

// Pixels of the view in the tech missile's orange (its nose and band).
int lab_view_orange(const gltest::tga_image &s)
{
    const Rect &v = LAB_VIEW;
    return screentest::Driver::count_where(
        s, v.x, v.y, v.w, v.h, [](const gltest::rgb &c) { return c.r > 90 && c.r > c.g * 3 / 2 && c.g > c.b * 3 / 2; });
}

// The close box of a lab window (a white cross on red, added onto the
// frame's blue) in the band of caption bars: its middle, or (-1, -1) when
// no such box is shown.
std::pair<int, int> lab_close_box(const gltest::tga_image &s)
{
    int n = 0, sx = 0, sy = 0;
    for (int y = 50; y < 70; y++) {
        for (int x = 50; x < 600; x++) {
            const gltest::rgb c = s.at(x, y);
            if (c.r > 130 && c.r > c.g + 50 && c.r > c.b + 30) {
                n++;
                sx += x;
                sy += y;
            }
        }
    }
    return n > 20 ? std::make_pair(sx / n, sy / n) : std::make_pair(-1, -1);
}

// ---- The files, through the game's own readers ----

struct SavedRoad {
    int pilot_read = -1;
    std::string recent;
    int campaign_loaded = -1;
    int completed = 0;
    std::string goal;
    int goal_status = -1;
    std::string next;
    unsigned primary_shots = 0;
    // The wingmen of the campaign save's red-alert block: name to hull.
    std::map<std::string, float> red_alert;
    // The campaign save's viewable cutscenes (bit n: entry n of the
    // cutscene table).
    uint32_t cutscenes_viewable = 0;
};

// The game's file layer on the bundled data with the user folder under
// home, for the life of the object, with the pilot of that call sign read
// into a record of its own as the current player (read() < 0: no pilot).
class UserFiles {
public:
    UserFiles(const std::string &home, const char *callsign)
    {
        const char *old = getenv("HOME");
        had_home_ = old != nullptr;
        old_home_ = old ? old : "";
        const char *old_root = getenv("CV2_DATA_ROOT");
        had_root_ = old_root != nullptr;
        old_root_ = old_root ? old_root : "";
        setenv("HOME", home.c_str(), 1);
        unsetenv("CV2_DATA_ROOT");
        cwd_ = fs::current_path();
        open_ = cfile_init((std::string(TEST_BINARY_DIR) + "/cv2.exe").c_str(), nullptr) == 0;
        saved_player_ = Player;
        pilot_.reset(new player());
        pilot_->squad_bitmap = -1;
        Player = pilot_.get();
        if (open_) {
            read_ = pilot_file_read(callsign, 1, pilot_.get());
        }
    }
    ~UserFiles()
    {
        mission_campaign_clear();
        Player = saved_player_;
        if (open_) {
            cfile_exit();
        }
        fs::current_path(cwd_);
        if (had_home_) {
            setenv("HOME", old_home_.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
        if (had_root_) {
            setenv("CV2_DATA_ROOT", old_root_.c_str(), 1);
        }
    }
    UserFiles(const UserFiles &) = delete;
    UserFiles &operator=(const UserFiles &) = delete;

    bool open() const { return open_; }
    int read() const { return read_; }
    player *pilot() { return pilot_.get(); }

private:
    bool had_home_ = false, had_root_ = false, open_ = false;
    std::string old_home_, old_root_;
    fs::path cwd_;
    player *saved_player_ = nullptr;
    std::unique_ptr<player> pilot_;
    int read_ = -1;
};

// Reads the pilot and its campaign save from the game's user folder under
// home.
SavedRoad read_back(const std::string &home, const char *callsign = CALLSIGN)
{
    SavedRoad out;
    UserFiles files(home, callsign);
    if (!files.open()) {
        return out;
    }
    player *p = files.pilot();
    out.pilot_read = files.read();
    for (int i = 0; i < Num_recent_missions && i < MAX_RECENT_MISSIONS; i++) {
        out.recent += std::string(Recent_missions[i]) + " ";
    }
    Red_alert_num_slots = 0;
    const uint32_t viewable = Cutscenes_viewable;
    out.campaign_loaded = mission_campaign_load("Corvessan2.cc2", p, 1);
    out.cutscenes_viewable = Cutscenes_viewable;
    Cutscenes_viewable = viewable;
    for (int i = 0; i < Red_alert_num_slots && i < MAX_RED_ALERT_SLOTS; i++) {
        out.red_alert[Red_alert_wingman_status[i].name] = Red_alert_wingman_status[i].hull;
    }
    Red_alert_num_slots = 0;
    for (int i = 0; i < Campaign.num_missions; i++) {
        const campaign_mission &m = Campaign.missions[i];
        if (m.name && !std::strcmp(m.name, "nw-training.cv2")) {
            out.completed = m.completed;
            if (m.num_goals > 0 && m.goals) {
                out.goal = m.goals[0].name;
                out.goal_status = m.goals[0].status;
            }
        }
    }
    if (Campaign.next_mission >= 0 && Campaign.next_mission < Campaign.num_missions &&
        Campaign.missions[Campaign.next_mission].name) {
        out.next = Campaign.missions[Campaign.next_mission].name;
    }
    out.primary_shots = p->stats.primary_shots_fired;
    return out;
}

// Moves the pilot's campaign save on to the mission of that file name, as
// the save of a pilot who flew there would stand; false when the pilot, the
// campaign or the mission is missing or the save cannot be written.
bool move_campaign_to(const std::string &home, const char *callsign, const char *mission)
{
    UserFiles files(home, callsign);
    if (!files.open() || files.read() != 0 || mission_campaign_load("Corvessan2.cc2", files.pilot(), 1) != 0) {
        return false;
    }
    for (int i = 0; i < Campaign.num_missions; i++) {
        if (Campaign.missions[i].name && !std::strcmp(Campaign.missions[i].name, mission)) {
            Campaign.prev_mission = Campaign.next_mission;
            Campaign.next_mission = i;
            return mission_campaign_save() == 0;
        }
    }
    return false;
}

// A popup over the screen: its panel below the text box and the top of the
// text box, in their colours (any popup of the 1024x768 interface).
bool popup_up(const gltest::tga_image &s)
{
    return s.ok && share(s, {220, 360, 480, 100}, {16, 33, 41}) > 0.9 && share(s, {230, 178, 530, 40}, {8, 16, 24}) > 0.9;
}

// A popup's third button (the new pilot's tip and the retry popups have
// one; a yes-or-no question has not): its face below the second.
bool third_popup_button(const gltest::tga_image &s)
{
    return screentest::Driver::share_near(s, 772, 462, 24, 24, {57, 99, 165}, 12) > 0.5;
}

std::set<std::string> names_in(const std::string &folder)
{
    std::set<std::string> out;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(folder, ec)) {
        out.insert(e.path().filename().string());
    }
    return out;
}

class RealWindowRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string skip = screentest::skip_reason();
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        fs::create_directories(home());
    }
    void TearDown() override
    {
        if (game_) {
            game_->keep_last_shot_if_failed();
        }
        if (game_ && game_->running()) {
            game_->stop();
        }
    }
    std::string home() const { return dir_.file("home"); }
    // The game on the bundled data, or on the data root and with the
    // arguments given.
    void start(const std::string &data_root = "", const std::vector<std::string> &args = {})
    {
        screentest::Options opt;
        opt.res = 1;
        opt.home = home();
        opt.data_root = data_root;
        opt.args = args;
        // The flights' fights and timers come out the same on a loaded
        // machine.
        opt.fixed_step = true;
        game_ = std::make_unique<screentest::Driver>(opt);
    }
    // A new pilot typed in on the first start.
    void new_pilot(const char *callsign)
    {
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
        game_->type(callsign);
        game_->key("Return");
    }
    // A press held over a frame of the program, then the release, seen in a
    // frame before the pointer leaves for a corner where it covers nothing
    // checked (a release seen away from the gadget is no click). A popup the
    // press opens takes the screenshot key: then the short wait just ends.
    void press(int x, int y)
    {
        game_->move(x, y);
        game_->mouse_down();
        game_->screenshot(5);
        game_->mouse_up();
        game_->screenshot(1);
        game_->move(1010, 300);
    }
    // Waits for the uncovered main hall. A popup (the new pilot's tip) takes
    // every key, the screenshot key among them: when a screenshot does not
    // come, Enter closes it (over the hall, with the pointer on no door,
    // Enter does nothing).
    bool reach_main_hall(int timeout_s)
    {
        // The game may put the pointer back over a door, which Enter opens.
        game_->move(1010, 300);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        while (std::chrono::steady_clock::now() < end && game_->running()) {
            const gltest::tga_image shot = game_->screenshot(1);
            if (shot.ok && main_hall(shot)) {
                return true;
            }
            if (!shot.ok) {
                game_->key("Return");
            }
        }
        return false;
    }
    // Takes screenshots until one shows what pred accepts. A screenshot key
    // pressed while the program is busy may be lost: each wait for a
    // picture is short, and the key pressed again. With close_popups, a
    // popup that takes the screenshot key (the new pilot's tip) is closed
    // with Enter whenever no picture comes.
    bool wait(const std::function<bool(const gltest::tga_image &)> &pred, int timeout_s = 30,
              bool close_popups = false)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        while (std::chrono::steady_clock::now() < end && game_->running()) {
            const gltest::tga_image shot = game_->screenshot(close_popups ? 2 : 3);
            if (shot.ok && pred(shot)) {
                return true;
            }
            if (!shot.ok && close_popups) {
                game_->key("Return");
            }
        }
        return false;
    }
    // For a game on the fixed-step clock: takes screenshots until one shows
    // what pred accepts, for as long as the game's clock has moved less than
    // game_s seconds (at most 20 minutes of the machine's). A line every
    // minute tells the test runner the test is alive.
    bool wait_game_time(const std::function<bool(const gltest::tga_image &)> &pred, int game_s)
    {
        const auto start = std::chrono::steady_clock::now();
        auto next_note = start + std::chrono::minutes(1);
        long long first_ms = -1;
        while (game_->running() && std::chrono::steady_clock::now() < start + std::chrono::minutes(20)) {
            const gltest::tga_image shot = game_->screenshot(3);
            if (shot.ok && pred(shot)) {
                return true;
            }
            const long long now_ms = game_->game_clock_ms();
            if (first_ms < 0) {
                first_ms = now_ms;
            } else if (now_ms - first_ms > game_s * 1000LL) {
                return false;
            }
            if (std::chrono::steady_clock::now() > next_note) {
                std::printf("still waiting: %lld of %d s of the game's clock\n", (now_ms - first_ms) / 1000, game_s);
                std::fflush(stdout);
                next_note += std::chrono::minutes(1);
            }
        }
        return false;
    }
    // In the lab: presses the button of the toolbar row; false when the
    // last screenshot shows no such button.
    bool press_lab_button(int row_y, size_t index)
    {
        const std::vector<Span> buttons = lab_buttons_on_row(game_->last_shot(), row_y);
        if (index >= buttons.size()) {
            return false;
        }
        press(buttons[index].x + buttons[index].w / 2, row_y);
        return true;
    }
    // Presses the tree's item on that line (a few pixels into its text at
    // the item's indent) and waits for the tree to show rows lines.
    bool press_tree_row(int line, int indent, size_t rows)
    {
        const int h = interface_font_height();
        press(LAB_TREE_X + indent + 4, LAB_TREE_Y + line * h + h / 2);
        return wait([&](const gltest::tga_image &s) { return lab_tree_rows(s, h) >= rows; }, 20);
    }
    // A key pressed with the developer modifier (backquote) held.
    void developer_key(const std::string &keysym)
    {
        game_->key_down("grave");
        game_->key(keysym);
        game_->key_up("grave");
    }
    // Targets the next ship (T) until the target monitor at the lower left
    // shows it in its view and the target's shield icon comes up beside the
    // player's; false when no press did.
    bool target_shows_in_the_monitor()
    {
        const gltest::tga_image untargeted = game_->screenshot(5);
        if (!untargeted.ok) {
            return false;
        }
        for (int tries = 0; tries < 10; tries++) {
            game_->key("t");
            const gltest::tga_image shot = game_->screenshot(5);
            if (shot.ok &&
                screentest::Driver::changed_pixels(untargeted, shot, MONITOR_VIEW.x, MONITOR_VIEW.y, MONITOR_VIEW.w,
                                                   MONITOR_VIEW.h) > 500 &&
                lit_in(shot, TARGET_SHIELD_ICON) > 40) {
                return true;
            }
        }
        return false;
    }
    // From the hall to the barracks and back; the barracks' picture.
    gltest::tga_image visit_barracks()
    {
        press(136, 400);
        gltest::tga_image shot;
        if (wait(barracks, 30)) {
            shot = game_->last_shot();
        }
        game_->key("Escape");
        return shot;
    }
    // The popup's text box, in which one popup differs from the next.
    static int popup_text_changed(const gltest::tga_image &a, const gltest::tga_image &b)
    {
        return screentest::Driver::changed_pixels(a, b, 230, 178, 530, 280);
    }
    // Captures until a popup other than the one given (when that is ok())
    // shows, drawn in full (two captures agree); not ok() when none did in
    // the time.
    gltest::tga_image wait_for_popup(const gltest::tga_image &other, int timeout_s)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        gltest::tga_image previous;
        while (std::chrono::steady_clock::now() < end && game_->running()) {
            const gltest::tga_image shot = game_->display_shot();
            if (popup_up(shot) && (!other.ok || popup_text_changed(other, shot) > 200) && popup_up(previous) &&
                popup_text_changed(previous, shot) == 0) {
                return shot;
            }
            previous = shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return gltest::tga_image();
    }
    // Presses the key until the window shows another popup than the one
    // answered or the program ends; returns the new popup, not ok() when
    // the program ended. A press may be lost while the program is busy: it
    // is pressed again when nothing changed for a while.
    gltest::tga_image answer_popup(const gltest::tga_image &answered, const std::string &key)
    {
        for (int tries = 0; tries < 12 && game_->running(); tries++) {
            game_->key(key);
            const gltest::tga_image next = wait_for_popup(answered, 5);
            if (next.ok) {
                return next;
            }
        }
        return gltest::tga_image();
    }
    // Quits through the hall's exit door and its question.
    void quit_from_main_hall()
    {
        press(903, 630);
        bool ended = false;
        for (int tries = 0; tries < 5 && !ended; tries++) {
            game_->key("y");
            ended = game_->wait_exit(6);
        }
        ASSERT_TRUE(ended) << "the exit door did not end the program: " << game_->report();
        EXPECT_EQ(game_->exit_status(), 0) << game_->report();
    }

    // Starts the game (as start does) and types a new pilot's call sign into
    // the pilot screen.
    void start_new_pilot(const char *callsign, const std::string &data_root = "",
                         const std::vector<std::string> &args = {})
    {
        start(data_root, args);
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
        game_->type(callsign);
        game_->key("Return");
    }
    // The same into the main hall.
    void enter_hall_with_new_pilot(const char *callsign, const std::string &data_root = "")
    {
        start_new_pilot(callsign, data_root);
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
    }
    // A pilot made as a new player makes one: typed in, into the hall, out
    // through the exit door.
    void make_pilot(const char *callsign)
    {
        enter_hall_with_new_pilot(callsign);
        if (HasFatalFailure()) {
            return;
        }
        quit_from_main_hall();
    }
    std::string single_folder() const { return home() + "/Library/MRV Zorevoze/data/players/single"; }

    // The refusal of a mission file: said on stderr, shown in a popup in the
    // window (its check-mark button); Enter closes it over the main hall,
    // which stays, and the game ends through its exit door.
    void expect_refusal_over_the_hall(const std::string &text)
    {
        ASSERT_TRUE(game_->wait_for_output(text, 60)) << game_->report();
        bool shown = false;
        for (int i = 0; i < 50 && !shown; i++) {
            shown = popup_up(game_->display_shot());
        }
        EXPECT_TRUE(shown) << "no popup in the window";
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "the main hall did not stay: " << game_->report();
        quit_from_main_hall();
    }

    testutil::TempDir dir_;
    std::unique_ptr<screentest::Driver> game_;
};


TEST_F(RealWindowRoad, ANewPilotFliesTheFirstMissionOfOurCampaignToItsDebriefingAndTheNextStartKnowsIt)
{
    gltest::tga_image fresh_barracks;
    {
        SCOPED_TRACE("first start");
        start();
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();

        // A new player types a call sign into the box it starts in.
        game_->type(CALLSIGN);
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
        EXPECT_TRUE(fs::exists(game_->user_folder() + "/data/players/single/" + CALLSIGN + ".pl2"));
        // The new pilot's statistics in the barracks: all naught.
        fresh_barracks = visit_barracks();
        ASSERT_TRUE(fresh_barracks.ok) << "not the barracks: " << game_->report();
        ASSERT_TRUE(reach_main_hall(30)) << "not back in the main hall: " << game_->report();

        // The ready-room door starts the campaign's first mission, which
        // opens with the story; its Continue leads to Command's orders, and
        // their Go to the briefing.
        press(408, 376);
        ASSERT_TRUE(wait(story, 60)) << "not the story: " << game_->report();
        press(20, 6);
        ASSERT_TRUE(wait(command_briefing, 60)) << "not the command briefing: " << game_->report();
        press(935, 705);
        ASSERT_TRUE(wait(briefing, 60)) << "not the briefing: " << game_->report();
        press(30, 42);
        ASSERT_TRUE(wait([](const gltest::tga_image &s) { return mission_tab(s, 1); }))
            << "not ship selection: " << game_->report();
        press(30, 67);
        ASSERT_TRUE(wait([](const gltest::tga_image &s) {
            return mission_tab(s, 2) && share(s, {370, 380, 40, 40}, FIGHTER_BLUE) > 0.9;
        })) << "not the weapon loadout: " << game_->report();

        // Commit: the mission loads and the HUD comes up.
        press(962, 719);
        ASSERT_TRUE(wait(in_flight, 60)) << "not in flight: " << game_->report();

        // The player's shield icon at its place beside the radar.
        const gltest::tga_image flying = game_->screenshot(5);
        ASSERT_TRUE(flying.ok) << game_->report();
        EXPECT_GT(lit_in(flying, PLAYER_SHIELD_ICON), 40) << "the player's shield icon";

        // Throttle up, turn and fire the primaries, each held over frames.
        game_->key_down("a");
        game_->screenshot(5);
        game_->key_up("a");
        // Fire until a bolt shows (the screenshot key does not work while
        // Ctrl is held).
        game_->key_down("Left");
        bool fired = false;
        for (int tries = 0; tries < 10 && !fired; tries++) {
            game_->key_down("ctrl");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            game_->key_up("ctrl");
            const gltest::tga_image shot = game_->screenshot(5);
            ASSERT_TRUE(shot.ok) << game_->report();
            fired = screentest::Driver::count_where(shot, 0, 0, 1024, 768, [](const gltest::rgb &c) {
                        return c.r > 150 && c.g < 90 && c.b < 90;
                    }) > 20;
        }
        game_->key_up("Left");
        EXPECT_TRUE(fired) << "no laser bolt was seen";
        EXPECT_TRUE(in_flight(game_->last_shot()));

        // The jump out ends the mission: the debriefing, then its statistics.
        game_->key("alt+j");
        ASSERT_TRUE(wait([](const gltest::tga_image &s) { return debriefing(s, 0); }, 60))
            << "no debriefing: " << game_->report();
        press(33, 46);
        ASSERT_TRUE(wait([](const gltest::tga_image &s) { return debriefing(s, 1); }))
            << "no statistics: " << game_->report();

        // Accept records the mission and goes on to the next one's briefing;
        // Escape there goes back to the hall.
        press(964, 726);
        ASSERT_TRUE(wait(briefing, 60)) << "not the next briefing: " << game_->report();
        game_->key("Escape");
        ASSERT_TRUE(reach_main_hall(30)) << "not back in the main hall: " << game_->report();
        quit_from_main_hall();
        if (HasFatalFailure()) {
            return;
        }
    }

    const SavedRoad saved = read_back(home());
    EXPECT_EQ(saved.pilot_read, 0);
    EXPECT_NE(saved.recent.find("nw-training"), std::string::npos) << saved.recent;
    EXPECT_EQ(saved.campaign_loaded, 0);
    EXPECT_EQ(saved.completed, 1);
    // The pilot jumped out before flying the circuit: its goal was not met,
    // and the campaign goes on to the depot all the same.
    EXPECT_EQ(saved.goal, "Fly the circuit");
    EXPECT_NE(saved.goal_status, 1);
    EXPECT_EQ(saved.next, "nw-depot.cv2");
    EXPECT_GT(saved.primary_shots, 0u) << "the shots fired were not kept";
    // The intro (the cutscene table's second entry) opened the training
    // flight's briefing, and the cutscene viewer may show it from now on.
    EXPECT_EQ(saved.cutscenes_viewable, 3u);

    {
        SCOPED_TRACE("second start");
        start();
        ASSERT_TRUE(game_->started()) << game_->report();
        // The pilot is listed on the first line, chosen: its call sign drawn
        // bright over the list.
        ASSERT_TRUE(wait(
            [](const gltest::tga_image &s) {
                return pilot_screen(s) &&
                       screentest::Driver::count_where(s, 183, 185, 60, 12, [](const gltest::rgb &c) {
                           return c.r > 150 && c.g > 150 && c.b > 150;
                       }) > 15;
            },
            60))
            << "the pilot is not listed: " << game_->report();
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();

        // The barracks show the statistics the mission left: the shots
        // fired changed from the new pilot's naught, the secondary shots
        // (none fired) drawn as before.
        const gltest::tga_image flown = visit_barracks();
        ASSERT_TRUE(flown.ok) << "not the barracks: " << game_->report();
        const Rect &p = PRIMARY_SHOTS_VALUE;
        const Rect &q = SECONDARY_SHOTS_VALUE;
        EXPECT_GT(screentest::Driver::changed_pixels(fresh_barracks, flown, p.x, p.y, p.w, p.h), 5)
            << "the primary shots are drawn as a new pilot's";
        EXPECT_EQ(screentest::Driver::changed_pixels(fresh_barracks, flown, q.x, q.y, q.w, q.h), 0);
        ASSERT_TRUE(reach_main_hall(30)) << "not back in the main hall: " << game_->report();
        quit_from_main_hall();
    }
}

// The red alert of our campaign in the built game: a pilot whose campaign
// save stands at the strike (written through the game's own writer, as a
// pilot who flew there has it) starts it from the ready-room door; the
// strike's red alert cuts it short, the recall's red alert screen comes up
// with its title pulsing red, Continue flies the recall, and the campaign
// save written at the red alert keeps the wingmen as it found them.
TEST_F(RealWindowRoad, TheStrikesRedAlertLeadsThroughTheRecallsRedAlertScreenIntoTheRecall)
{
    const char *const callsign = "Alert";
    {
        SCOPED_TRACE("the pilot is made");
        start();
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
        game_->type(callsign);
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
        quit_from_main_hall();
        if (HasFatalFailure()) {
            return;
        }
    }
    ASSERT_TRUE(move_campaign_to(home(), callsign, "nw-strike.cv2"));

    start();
    ASSERT_TRUE(game_->started()) << game_->report();
    ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
    game_->key("Return");
    ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
    press(408, 376);
    ASSERT_TRUE(wait(briefing, 60)) << "not the strike's briefing: " << game_->report();
    press(962, 719);
    ASSERT_TRUE(wait(in_flight, 60)) << "not in flight: " << game_->report();
    // The pilot waits for the depot's call by the Warden at twice the speed:
    // the throttle to zero, then the time compression key, each in a frame
    // of its own.
    game_->screenshot(5);
    game_->key("BackSpace");
    const gltest::tga_image at_normal_speed = game_->screenshot(5);
    game_->key("shift+period");
    // The HUD's compression marker goes from "x1.00" to "x2.00": a key
    // press lost on a loaded machine is pressed again.
    for (int presses = 1; presses < 4; presses++) {
        bool took = false;
        for (int i = 0; i < 5 && !took; i++) {
            const gltest::tga_image shot = game_->screenshot(5);
            const int changed = at_normal_speed.ok && shot.ok
                                    ? screentest::Driver::changed_pixels(at_normal_speed, shot, 1000, 726, 9, 12)
                                    : 0;
            took = changed > 3;
        }
        if (took) {
            break;
        }
        game_->key("shift+period");
    }

    // At 1:40 (or when the Anvil falls) the depot calls, four seconds more
    // and the next mission's red alert screen is up; its title pulses: some
    // pictures full red, others dark.
    // The wait is on the game's own clock, not the machine's: a loaded
    // machine flies the same frames more slowly. 160 s of it covers the
    // call even if the compression key was lost.
    ASSERT_TRUE(wait_game_time(
        [](const gltest::tga_image &s) { return red_alert_screen(s) && red_alert_title_red(s) > 100; }, 160))
        << "no red alert screen (the last picture "
        << (red_alert_screen(game_->last_shot()) ? "is the red alert screen with a dark title"
                                                   : in_flight(game_->last_shot()) ? "is the flight's HUD"
                                                                                    : "is neither the HUD nor the screen")
        << "): " << game_->report();
    int most = 0, least = 1 << 30;
    for (int i = 0; i < 40 && !(most > 100 && least * 3 < most); i++) {
        const gltest::tga_image shot = game_->screenshot(10);
        ASSERT_TRUE(shot.ok) << game_->report();
        ASSERT_TRUE(red_alert_screen(shot)) << "the red alert screen went";
        most = std::max(most, red_alert_title_red(shot));
        least = std::min(least, red_alert_title_red(shot));
    }
    EXPECT_GT(most, 100);
    EXPECT_LT(least * 3, most);

    // Continue enters the recall.
    press(968, 726);
    ASSERT_TRUE(wait(in_flight, 60)) << "not flying the recall: " << game_->report();
    // A wingman targeted: the target monitor shows him, with his shield icon.
    EXPECT_TRUE(target_shows_in_the_monitor()) << "no target in the monitor: " << game_->report();
    game_->stop();

    const SavedRoad saved = read_back(home(), callsign);
    EXPECT_EQ(saved.pilot_read, 0);
    EXPECT_EQ(saved.campaign_loaded, 0);
    EXPECT_EQ(saved.next, "nw-recall.cv2");
    // The leader is carried with the wingmen of his starting wings (Alpha,
    // and Beta from the Warden's bay) who lived through the strike: they
    // meet the pickets while the pilot waits, and one may fall (Alpha 2,
    // scarred from the start, falls in about one flight of three).
    ASSERT_EQ(saved.red_alert.count("Alpha 1"), 1u);
    EXPECT_GE(saved.red_alert.size(), 2u) << "no wingman was carried";
    for (const auto &carried : saved.red_alert) {
        EXPECT_TRUE(carried.first.rfind("Alpha ", 0) == 0 || carried.first.rfind("Beta ", 0) == 0) << carried.first;
        EXPECT_GT(carried.second, 0.0f) << carried.first;
    }
    // Alpha 2 left the strike scarred, when he left it: at no more than the
    // 60 percent of his Kestrel's 180 he started with (the pilot may be hit
    // too, so the leader's hull is no measure).
    if (saved.red_alert.count("Alpha 2") == 1) {
        EXPECT_LE(saved.red_alert.at("Alpha 2"), 108.5f);
    }
}

// The command briefing of "sm-picket", started from the command line in
// the built game: its stage animations (the picket ship, then the default
// scene of the second stage) keep playing in their box for 20 s, each
// picture of them changing, and never leave the box empty.
TEST_F(RealWindowRoad, TheCommandBriefingsAnimationsPlayOnForTwentySeconds)
{
    start("", {"-start_mission", "sm*picket"});
    new_pilot("Picket");
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(wait(command_briefing, 60, true)) << "not the command briefing: " << game_->report();
    gltest::tga_image previous = game_->last_shot();
    int changed = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const gltest::tga_image shot = game_->screenshot(5);
        ASSERT_TRUE(shot.ok) << game_->report();
        ASSERT_TRUE(command_briefing(shot)) << "the animation left its box: " << game_->report();
        const Rect &b = CMD_BRIEF_ANIM;
        changed += screentest::Driver::changed_pixels(previous, shot, b.x, b.y, b.w, b.h) > 20 ? 1 : 0;
        previous = shot;
    }
    EXPECT_GT(changed, 10) << "the animation does not move";
}

// Our campaign's "The Depot", started from the command line in the built
// game with the developer keys: its title is shown over the scene a second
// in and goes; the wingman gauge shows Alpha's three ships; and a wingman
// killed with the developer key gets the dead mark while the others stay.
TEST_F(RealWindowRoad, TheDepotShowsItsTitleAndAlphasWingmenOneOfThemKilled)
{
    start("", {"-start_mission", "nw*depot", "-ktitpwlczdq"});
    new_pilot("Depot");
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(wait(briefing, 60, true)) << "not the briefing: " << game_->report();
    press(962, 719);
    ASSERT_TRUE(wait(in_flight, 60)) << "not in flight: " << game_->report();

    // The title, and the three live dots.
    ASSERT_TRUE(wait([](const gltest::tga_image &s) { return title_pixels(s) > 30; }, 15))
        << "no title: " << game_->report();
    const gltest::tga_image titled = game_->last_shot();
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(dot_at(titled, slot), DOT_LIVE) << "slot " << slot;
    }

    // It goes after its six seconds (a star may lie on its line).
    EXPECT_TRUE(wait([](const gltest::tga_image &s) { return title_pixels(s) < 5; }, 40)) << "the title stays";

    // The closest friendly (a wingman) killed: its dot becomes the dead mark.
    // On a loaded machine the keys are now and then not taken (the
    // wingmen all live on and the raiders arrive): the pair is pressed
    // again while no dot has turned, which a wingman's death roll does in
    // well under the wait.
    const auto one_dead = [](const gltest::tga_image &s) {
        return dot_at(s, 1) == DOT_DEAD || dot_at(s, 2) == DOT_DEAD;
    };
    bool killed = false;
    for (int tries = 0; tries < 3 && !killed; tries++) {
        game_->key("f");
        developer_key("k");
        killed = wait(one_dead, 10);
    }
    ASSERT_TRUE(killed) << "no dead mark: " << game_->report();
    const gltest::tga_image marked = game_->last_shot();
    EXPECT_EQ(dot_at(marked, 0), DOT_LIVE);
    EXPECT_NE(dot_at(marked, 1) == DOT_DEAD, dot_at(marked, 2) == DOT_DEAD) << "one wingman dead, one alive";
}

// A pilot file cut short after its header is listed, and choosing it brings
// the refusal naming the file; the game stays on the pilot screen, another
// pilot is chosen and played, and the cut file is left as it was.
TEST_F(RealWindowRoad, ADamagedPilotIsRefusedOnThePilotScreenAndAnotherCanBeChosen)
{
    {
        SCOPED_TRACE("the good pilot is made");
        make_pilot("Steady");
        if (HasFatalFailure()) {
            return;
        }
    }
    const std::string good = testutil::read_file(single_folder() + "/Steady.pl2");
    ASSERT_GT(good.size(), 40u);
    // Newer than the good one: listed first, and chosen.
    const std::string broken_path = single_folder() + "/Broken.pl2";
    testutil::write_file(broken_path, good.substr(0, 40));
    fs::last_write_time(broken_path, fs::last_write_time(single_folder() + "/Steady.pl2") + std::chrono::seconds(5));
    const std::string broken = testutil::read_file(broken_path);

    start();
    ASSERT_TRUE(game_->started()) << game_->report();
    ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
    game_->key("Return");
    ASSERT_TRUE(game_->wait_for_output("This pilot file cannot be read: \"Broken.pl2\" (it is damaged or cut short)", 30))
        << game_->report();
    bool shown = false;
    for (int i = 0; i < 50 && !shown; i++) {
        shown = popup_up(game_->display_shot());
    }
    EXPECT_TRUE(shown) << "no popup in the window";
    EXPECT_TRUE(game_->running()) << game_->report();

    // Enter closes it over the pilot screen, which stays.
    game_->key("Return");
    ASSERT_TRUE(wait(pilot_screen, 30)) << "the pilot screen went: " << game_->report();
    game_->key("Down");
    game_->key("Return");
    ASSERT_TRUE(reach_main_hall(60)) << "the good pilot did not reach the hall: " << game_->report();
    quit_from_main_hall();
    EXPECT_EQ(testutil::read_file(broken_path), broken) << "the damaged file was touched";
}

// Campaign progress on a full disk: a pilot whose campaign stands at the
// second mission starts the game where no file may grow past 512 bytes,
// enters the hall and leaves. Neither the pilot nor the campaign save can be
// written at the exit: each failure is said (Ignore gives up), the old files
// stay byte for byte with nothing left beside them, and the next normal
// start still has the progress.
TEST_F(RealWindowRoad, CampaignProgressSurvivesAStartOnAFullDisk)
{
    const char *const callsign = "Keeper";
    {
        SCOPED_TRACE("the pilot is made");
        make_pilot(callsign);
        if (HasFatalFailure()) {
            return;
        }
    }
    ASSERT_TRUE(move_campaign_to(home(), callsign, "nw-depot.cv2"));
    std::string save_name;
    for (const std::string &n : names_in(single_folder())) {
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".cs2") == 0) {
            save_name = n;
        }
    }
    ASSERT_FALSE(save_name.empty());
    const long limit = 512;
    const std::string save = testutil::read_file(single_folder() + "/" + save_name);
    const std::string pilot = testutil::read_file(single_folder() + "/" + callsign + ".pl2");
    ASSERT_GT(save.size(), (size_t)limit) << "the save would fit under the limit";
    ASSERT_GT(pilot.size(), (size_t)limit) << "the pilot would fit under the limit";
    const std::set<std::string> files = names_in(single_folder());

    {
        SCOPED_TRACE("the full disk");
        screentest::Options opt;
        opt.res = 1;
        opt.home = home();
        opt.file_size_limit = limit;
        opt.fixed_step = true;
        game_ = std::make_unique<screentest::Driver>(opt);
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
        game_->key("Return");
        // The hall, once the tip's popup (if any) is closed with Enter.
        game_->move(1010, 300);
        bool hall = false;
        for (int i = 0; i < 60 && !hall && game_->running(); i++) {
            const gltest::tga_image shot = game_->screenshot(5);
            if (popup_up(shot)) {
                // The hall puts the pointer on the ready-room door, which
                // Enter would open once the tip is gone.
                game_->move(1010, 300);
                game_->key("Return");
                continue;
            }
            hall = shot.ok && main_hall(shot);
        }
        ASSERT_TRUE(hall) << "not the main hall: " << game_->report();
        // The exit door's question. The new pilot's tip can still come up
        // over the hall after it was seen uncovered (three buttons, where
        // the question has two): Enter closes it, and the door is pressed
        // again.
        gltest::tga_image question;
        for (int tries = 0; tries < 5 && game_->running(); tries++) {
            press(903, 630);
            question = wait_for_popup(gltest::tga_image(), 30);
            if (!popup_up(question) || !third_popup_button(question)) {
                break;
            }
            game_->key("Return");
            for (int i = 0; i < 300 && game_->running() && popup_up(game_->display_shot()); i++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        ASSERT_TRUE(popup_up(question)) << "no question at the exit door: " << game_->report();
        EXPECT_FALSE(third_popup_button(question)) << "the question has two answers";
        // Yes to it, then Ignore to each save's retry popup (the pilot's,
        // then the campaign's): each answer once the popup it answers is
        // seen.
        const gltest::tga_image pilot_popup = answer_popup(question, "y");
        EXPECT_TRUE(popup_up(pilot_popup)) << "no retry popup over the hall";
        const gltest::tga_image campaign_popup = answer_popup(pilot_popup, "i");
        if (popup_up(campaign_popup)) {
            answer_popup(campaign_popup, "i");
        }
        ASSERT_TRUE(game_->wait_exit(30)) << "the game did not end: " << game_->report();
        EXPECT_EQ(game_->exit_status(), 0) << game_->report();
        EXPECT_NE(game_->output().find("Failed to save the campaign progress of Keeper: File too large"),
                  std::string::npos)
            << game_->report();
    }
    EXPECT_EQ(testutil::read_file(single_folder() + "/" + save_name), save) << "the save was touched";
    EXPECT_EQ(testutil::read_file(single_folder() + "/" + callsign + ".pl2"), pilot) << "the pilot was touched";
    EXPECT_EQ(names_in(single_folder()), files) << "a file was left beside the saves";

    {
        SCOPED_TRACE("the next normal start");
        start();
        ASSERT_TRUE(game_->started()) << game_->report();
        ASSERT_TRUE(wait(pilot_screen, 60)) << "not the pilot screen: " << game_->report();
        game_->key("Return");
        ASSERT_TRUE(reach_main_hall(60)) << "not the main hall: " << game_->report();
        quit_from_main_hall();
    }
    const SavedRoad saved = read_back(home(), callsign);
    EXPECT_EQ(saved.pilot_read, 0);
    EXPECT_EQ(saved.campaign_loaded, 0);
    EXPECT_EQ(saved.next, "nw-depot.cv2") << "the progress was lost";
}



// A copy of the bundled data with one file taken out (contents empty) or
// replaced: the links to the bundled files are never written through.
class DamagedData {
public:
    DamagedData(const std::string &rel, const std::string *contents)
    {
        const fs::path path = fs::path(root_.path()) / "data" / rel;
        fs::remove(path);
        if (contents) {
            testutil::write_file(path.string(), *contents);
        }
    }
    const std::string &path() const { return root_.path(); }

private:
    screentest::DataRoot root_;
};

// A campaign mission missing from the data: the ready-room door refuses it
// in a popup naming the file, and the hall stays.
TEST_F(RealWindowRoad, TheReadyRoomDoorRefusesACampaignMissionMissingFromTheData)
{
    DamagedData data("missions/nw-training.cv2", nullptr);
    enter_hall_with_new_pilot("Lacking", data.path());
    if (HasFatalFailure()) {
        return;
    }
    press(408, 376);
    expect_refusal_over_the_hall("The mission \"nw-training.cv2\" cannot be started: it is not in the data.");
}

// "-start_mission" with a mission that is not in the data: the game says so
// and goes on to its first screen.
TEST_F(RealWindowRoad, StartMissionWithAMissionNotInTheDataIsRefusedAndTheGameGoesOn)
{
    start_new_pilot("Eager", "", {"-start_mission", "nowhere"});
    if (HasFatalFailure()) {
        return;
    }
    expect_refusal_over_the_hall("The mission \"nowhere.cv2\" cannot be started: it is not in the data.");
}

// A player ship whose model the reader refuses: the mission start fails with
// the mission start's failure popup and the game goes back to the hall,
// rather than flying a mission without the player's ship.
TEST_F(RealWindowRoad, APlayerShipWhoseModelIsRefusedStopsTheMissionStart)
{
    // Cut short: its first chunk claims more bytes than the file holds.
    const std::string cut = testutil::read_file(screentest::bundled_root() + "/data/models/kestrel.tof").substr(0, 40);
    DamagedData data("models/kestrel.tof", &cut);
    enter_hall_with_new_pilot("Grounded", data.path());
    if (HasFatalFailure()) {
        return;
    }
    // The ready-room door: the first mission's story, whose Continue loads it.
    press(408, 376);
    ASSERT_TRUE(wait(story, 60)) << "not the story: " << game_->report();
    press(20, 6);
    // The reader's refusal on stderr, then the start's failure popup over the
    // loading screen; its Ok leads back to the hall.
    expect_refusal_over_the_hall("Model file <kestrel.tof> refused");
    EXPECT_FALSE(in_flight(game_->last_shot()));
}

}  // namespace

// The lab from the main hall: F3 opens it with its whole toolbar; our
// fighter chosen in the ship tree (its species, the class, its detail
// level) turns at the middle of the screen; with the tree closed by its
// close box, the Hornet's tech model chosen in the weapon tree is shown in
// its place; "Exit" goes back to the hall.
TEST_F(RealWindowRoad, TheHallsLabTurnsOurFighterShowsTheHornetsTechModelAndExitReturnsToTheHall)
{
    enter_hall_with_new_pilot("Modder");
    if (HasFatalFailure()) {
        return;
    }
    game_->key("F3");
    // The pointer kept away from the view.
    game_->move(1010, 300);
    ASSERT_TRUE(wait([](const gltest::tga_image &s) { return lab_screen(s, 6) && lab_view_lit(s) < 50; }, 30))
        << "not the lab with nothing shown: " << game_->report();

    // "Ship classes": the species with classes; Holmar first.
    ASSERT_TRUE(press_lab_button(LAB_TOOLBAR_Y, 0));
    const int line_h = interface_font_height();
    ASSERT_GT(line_h, 3);
    ASSERT_TRUE(wait([&](const gltest::tga_image &s) { return lab_tree_rows(s, line_h) >= 2; }, 20))
        << "no ship tree: " << game_->report();
    const size_t species = lab_tree_rows(game_->last_shot(), line_h);
    // Holmar opens on its classes, the Kestrel first; the Kestrel on its
    // one detail level.
    ASSERT_TRUE(press_tree_row(0, 0, species + 2)) << game_->report();
    const size_t opened = lab_tree_rows(game_->last_shot(), line_h);
    ASSERT_TRUE(press_tree_row(1, 10, opened + 1)) << game_->report();
    ASSERT_TRUE(press_tree_row(2, 20, opened + 1)) << game_->report();

    // The fighter at the middle, turning: two pictures a second apart.
    ASSERT_TRUE(wait([](const gltest::tga_image &s) { return lab_view_lit(s) > 800; }, 20))
        << "no model in the view: " << game_->report();
    const gltest::tga_image fighter_a = game_->last_shot();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const gltest::tga_image fighter_b = game_->screenshot(5);
    ASSERT_TRUE(fighter_b.ok) << game_->report();
    EXPECT_GT(lab_view_lit(fighter_b), 800);
    const Rect &v = LAB_VIEW;
    EXPECT_GT(screentest::Driver::changed_pixels(fighter_a, fighter_b, v.x, v.y, v.w, v.h), 300) << "it does not turn";

    // The ship tree closed by its close box, the weapon tree opened: the
    // kinds, the missiles under the second, the Hornet first; it opens on
    // its tech model.
    const std::pair<int, int> close_box = lab_close_box(fighter_b);
    ASSERT_GE(close_box.first, 0) << "no close box";
    press(close_box.first, close_box.second);
    ASSERT_TRUE(wait([&](const gltest::tga_image &s) { return lab_tree_rows(s, line_h) == 0; }, 20))
        << "the ship tree stays: " << game_->report();
    ASSERT_TRUE(press_lab_button(LAB_WEAPONS_TOOLBAR_Y, 0));
    ASSERT_TRUE(wait([&](const gltest::tga_image &s) { return lab_tree_rows(s, line_h) >= 3; }, 20))
        << "no weapon tree: " << game_->report();
    const size_t kinds = lab_tree_rows(game_->last_shot(), line_h);
    ASSERT_TRUE(press_tree_row(1, 0, kinds + 2)) << game_->report();
    const size_t missiles = lab_tree_rows(game_->last_shot(), line_h);
    ASSERT_TRUE(press_tree_row(2, 10, missiles + 1)) << game_->report();
    EXPECT_LT(lab_view_orange(game_->last_shot()), 20) << "a bitmap weapon keeps the fighter";
    ASSERT_TRUE(press_tree_row(3, 20, missiles + 1)) << game_->report();
    ASSERT_TRUE(wait([](const gltest::tga_image &s) { return lab_view_orange(s) > 100; }, 20))
        << "no tech model: " << game_->report();
    EXPECT_LT(lab_view_orange(fighter_a), 20);

    // "Exit": the hall again.
    game_->screenshot(5);
    ASSERT_TRUE(press_lab_button(LAB_TOOLBAR_Y, 5));
    ASSERT_TRUE(reach_main_hall(30)) << "not back in the main hall: " << game_->report();
}

// The lab over a single-player flight, where the developer keys are allowed:
// the developer key's Backspace opens it over the frozen scene (no render
// options, the scene still behind the toolbars a second later), and "Exit"
// returns to the flight.
TEST_F(RealWindowRoad, TheDeveloperKeyOpensTheLabOverTheFrozenFlightAndExitFliesOn)
{
    start("", {"-start_mission", "nw*depot", "-ktitpwlczdq"});
    new_pilot("Tinker");
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_TRUE(wait(briefing, 60, true)) << "not the briefing: " << game_->report();
    press(962, 719);
    ASSERT_TRUE(wait(in_flight, 60)) << "not in flight: " << game_->report();

    developer_key("BackSpace");
    ASSERT_TRUE(wait([](const gltest::tga_image &s) { return lab_screen(s, 5); }, 30))
        << "not the lab over the flight: " << game_->report();
    game_->move(1010, 700);
    const gltest::tga_image a = game_->screenshot(5);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const gltest::tga_image b = game_->screenshot(5);
    ASSERT_TRUE(a.ok && b.ok) << game_->report();
    // The scene behind: lit (stars, ships) without the HUD's green, and
    // still.
    EXPECT_GT(lit_in(b, {0, 60, 1024, 700}), 200) << "no scene behind";
    EXPECT_FALSE(in_flight(b));
    EXPECT_LT(screentest::Driver::changed_pixels(a, b, 0, 60, 1000, 700), 50) << "the scene moves";

    ASSERT_TRUE(press_lab_button(LAB_TOOLBAR_Y, 4));
    ASSERT_TRUE(wait(in_flight, 30)) << "not back in flight: " << game_->report();
}

namespace {

// Pixels of a rectangle within 12 of a colour on every channel.
int pixels_near(const gltest::tga_image &s, int x0, int y0, int w, int h, const gltest::rgb &c)
{
    int n = 0;
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) {
            const gltest::rgb p = s.at(x, y);
            n += std::abs(p.r - c.r) <= 12 && std::abs(p.g - c.g) <= 12 && std::abs(p.b - c.b) <= 12;
        }
    }
    return n;
}

// The bundled hall hook's note: a dark box framed in light blue in the top
// right corner.
const gltest::rgb NOTE_FILL = {20, 24, 40};
const gltest::rgb NOTE_FRAME = {140, 200, 255};

}  // namespace

// The bundled "scripting.tbl" draws its framed note over the main hall.
TEST_F(RealWindowRoad, TheBundledHallScriptDrawsItsFramedNoteInTheTopRightCorner)
{
    enter_hall_with_new_pilot("Scribe");
    if (HasFatalFailure()) {
        return;
    }
    const bool noted = wait([](const gltest::tga_image &s) {
        return main_hall(s) && pixels_near(s, 900, 0, 124, 40, NOTE_FILL) > 300 &&
               pixels_near(s, 900, 0, 124, 40, NOTE_FRAME) > 60;
    });
    const gltest::tga_image &shot = game_->last_shot();
    EXPECT_TRUE(noted) << "fill " << pixels_near(shot, 900, 0, 124, 40, NOTE_FILL) << ", frame "
                       << pixels_near(shot, 900, 0, 124, 40, NOTE_FRAME) << "\n"
                       << game_->report();
    // The start-up hook's line.
    EXPECT_NE(game_->output().find("LUA: Scripts ready: hooks of scripting.tbl are in place"), std::string::npos)
        << game_->report();
}

// A mod's "scripting.tbl" replaces the bundled one: its "$Global:" hook
// draws at every flip, over the pilot screen too.
TEST_F(RealWindowRoad, AModsGlobalHookDrawsOverThePilotScreen)
{
    testutil::write_file(home() + "/Library/MRV Zorevoze/scripted/data/tables/scripting.tbl",
                         "#Global Hooks\n"
                         "$Global: [gr.setColor(255, 0, 255) gr.drawRectangle(10, 720, 90, 760)]\n"
                         "#End\n");
    start("", {"-mod", "scripted"});
    ASSERT_TRUE(game_->started()) << game_->report();
    const gltest::rgb magenta = {255, 0, 255};
    const bool drawn = wait([&](const gltest::tga_image &s) {
        return pilot_screen(s) && pixels_near(s, 20, 725, 60, 30, magenta) > 1700;
    }, 60);
    EXPECT_TRUE(drawn) << "magenta " << pixels_near(game_->last_shot(), 20, 725, 60, 30, magenta) << "\n"
                       << game_->report();
    // The bundled table's start-up line is not among the mod's hooks.
    EXPECT_EQ(game_->output().find("Scripts ready"), std::string::npos);
}
