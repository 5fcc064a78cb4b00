// The wingman status gauge in the headless test world: two wings of our
// fighters whose deaths, departures and hits go through the ship code, the
// hull refresh, and the gauge's layouts drawn from the bundled pieces
// through the recording renderer.

#include "hud/hudwingmanstatus.h"
#include "hud/hudwingmanstatus_internal.h"

#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// What the gauge drew since the renderer's log was cleared: each bitmap
// with its position and the colour current then, and each text.
struct drawn {
    int bitmap;
    int x, y;
    int r, g, b, a;
    std::string text;  // empty for a bitmap
};
std::vector<drawn> log_of_draws()
{
    std::vector<drawn> list;
    for (const drawn_bitmap &b : recording_renderer::bitmaps()) {
        if (!b.section) {
            list.push_back({b.bitmap, b.x, b.y, b.r, b.g, b.b, b.alpha, ""});
        }
    }
    for (const drawn_text &t : recording_renderer::texts()) {
        list.push_back({-1, t.x, t.y, t.r, t.g, t.b, t.alpha, t.text});
    }
    return list;
}

class WingmanGauge : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        const fs::path from = fs::path(TEST_BINARY_DIR) / "data" / "hud";
        fs::create_directories(world.tree().file("data/hud"));
        for (int i = 1; i <= 5; i++) {
            const std::string name = "wingman" + std::to_string(i) + ".ani";
            if (fs::exists(from / name) && !(skip_piece() == i)) {
                fs::copy_file(from / name, world.tree().file("data/hud/" + name), fs::copy_options::overwrite_existing);
            }
        }
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        alpha_colors_init();
        hud_colors_init();
        Num_wings = 0;
        std::memset(Wings, 0, sizeof(Wings));
        saved_font_ = Current_font;
        Current_font = &test_font_;
    }
    void TearDown() override
    {
        Current_font = saved_font_;
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        Mission_info.game_type = 0;
        local_net_player = nullptr;
        Num_wings = 0;
    }
    virtual int skip_piece() const { return 0; }

    // A wing of `count` fighters named after a squadron wing; returns the
    // ship numbers in wing order.
    std::vector<int> make_wing(const char *name, int count)
    {
        const int wingnum = Num_wings++;
        wing_record *w = &Wings[wingnum];
        SAFE_STRCPY(w->name, name);
        std::vector<int> ships;
        for (int i = 0; i < count; i++) {
            const std::string ship_name = std::string(name) + " " + std::to_string(i + 1);
            const int objnum = world.create_ship("Test Fighter", {(float)ships_made_ * 50.0f, 0.0f, 0.0f}, nullptr,
                                                 0, ship_name.c_str());
            ships_made_++;
            EXPECT_GE(objnum, 0);
            const int shipnum = world.obj(objnum)->instance;
            Ships[shipnum].wingnum = wingnum;
            w->ships[w->present_count++] = shipnum;
            ships.push_back(shipnum);
        }
        for (int shipnum : ships) {
            hud_wingman_assign_ship(shipnum);
        }
        return ships;
    }
    static object *obj_of(int shipnum) { return &obj_array[Ships[shipnum].objnum]; }
    static int state(int wing, int slot) { return Wingman_status[wing].slot_state[slot]; }
    void refresh_after(int ms)
    {
        timestamp_advance((float)ms / 1000.0f);
        hud_wingman_status_refresh();
    }
    void draw()
    {
        recording_renderer::clear();
        hud_wingman_gauge_draw();
    }
    // The drawn bitmaps whose handle lies in the animation of the piece
    // (1-5), as (x, y) pairs.
    std::vector<std::pair<int, int>> pieces(int first_handle_of_piece, int frames = 1)
    {
        std::vector<std::pair<int, int>> out;
        for (const drawn &d : log_of_draws()) {
            if (d.text.empty() && d.bitmap >= first_handle_of_piece && d.bitmap < first_handle_of_piece + frames) {
                out.push_back({d.x, d.y});
            }
        }
        return out;
    }
    std::vector<drawn> texts()
    {
        std::vector<drawn> out;
        for (const drawn &d : log_of_draws()) {
            if (!d.text.empty()) {
                out.push_back(d);
            }
        }
        return out;
    }
    // Sets a wing's records directly: in use with `ships` live slots.
    static void show_wing(int wing, int ships)
    {
        Wingman_status[wing].in_use = ships > 0;
        for (int k = 0; k < HUD_WINGMAN_MAX_SLOTS; k++) {
            Wingman_status[wing].slot_state[k] = k < ships ? HUD_WINGMAN_STATUS_ALIVE : HUD_WINGMAN_STATUS_NONE;
            Wingman_status[wing].hull_fraction[k] = 1.0f;
        }
    }
    // The handle of frame 0 of piece n (1-5), from a draw of every piece.
    int piece_handle(int n);

    TestWorld world;
    int ships_made_ = 0;
    font test_font_ = {};
    font *saved_font_ = nullptr;
};

int WingmanGauge::piece_handle(int n)
{
    return bm_load_animation(("wingman" + std::to_string(n)).c_str(), nullptr, nullptr, 1, CF_TYPE_ANY);
}

TEST_F(WingmanGauge, SlotsFollowDeathsDeparturesHitsAndTheRefresh)
{
    const std::vector<int> alpha = make_wing("Alpha", 3);
    const std::vector<int> beta = make_wing("Beta", 2);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(Ships[alpha[k]].wing_status_wing, 0);
        EXPECT_EQ(Ships[alpha[k]].wing_status_pos, k);
    }
    EXPECT_EQ(Ships[beta[1]].wing_status_wing, 1);
    EXPECT_EQ(Ships[beta[1]].wing_status_pos, 1);

    hud_wingman_gauge_init();
    EXPECT_EQ(Wingman_status[0].in_use, 1);
    EXPECT_EQ(Wingman_status[1].in_use, 1);
    EXPECT_EQ(Wingman_status[2].in_use, 0);
    EXPECT_EQ(state(0, 2), HUD_WINGMAN_STATUS_ALIVE);
    EXPECT_EQ(state(0, 3), HUD_WINGMAN_STATUS_NONE);
    EXPECT_EQ(state(1, 1), HUD_WINGMAN_STATUS_ALIVE);

    // Hull is read every 200 ms, not in between.
    obj_of(alpha[1])->hull_strength = Ships[alpha[1]].ship_max_hull_strength * 0.4f;
    refresh_after(100);
    EXPECT_FLOAT_EQ(Wingman_status[0].hull_fraction[1], 1.0f);
    refresh_after(100);
    EXPECT_NEAR(Wingman_status[0].hull_fraction[1], 0.4f, 1e-5f);
    obj_of(alpha[1])->hull_strength = 0.0f;
    refresh_after(200);
    EXPECT_EQ(state(0, 1), HUD_WINGMAN_STATUS_DEAD);

    // A death reported by the ship code.
    ship_destroyed(beta[0]);
    EXPECT_EQ(state(1, 0), HUD_WINGMAN_STATUS_DEAD);

    // A departing ship keeps its state, then shows departed once reported.
    Ships[alpha[2]].flags |= SHIP_DEPART_WARP;
    Wingman_status[0].slot_state[2] = HUD_WINGMAN_STATUS_DEAD;
    refresh_after(200);
    EXPECT_EQ(state(0, 2), HUD_WINGMAN_STATUS_DEAD);
    ship_departed(alpha[2]);
    EXPECT_EQ(state(0, 2), HUD_WINGMAN_STATUS_DEPARTED);
    refresh_after(200);
    EXPECT_EQ(state(0, 2), HUD_WINGMAN_STATUS_DEPARTED);

    // Respawn and clearing; a wing with all slots cleared is no longer used.
    hud_wingman_status_set_alive(1, 0);
    EXPECT_EQ(state(1, 0), HUD_WINGMAN_STATUS_ALIVE);
    hud_wingman_status_clear_slot(1, 0);
    EXPECT_EQ(Wingman_status[1].in_use, 1);
    hud_wingman_status_clear_slot(1, 1);
    EXPECT_EQ(Wingman_status[1].in_use, 0);

    // Numbers out of range are ignored.
    hud_wingman_status_set_dead(5, 0);
    hud_wingman_status_set_dead(0, 6);
    hud_wingman_status_set_dead(-1, -1);
    hud_wingman_status_flash_slot(0, 99);
    hud_wingman_status_clear_slot(7, 0);

    // A ship outside the squadron wings, or without a wing, keeps no slot.
    const std::vector<int> other = make_wing("Omega", 1);
    EXPECT_EQ(Ships[other[0]].wing_status_wing, 255);
    hud_wingman_assign_ship(-1);
}

TEST_F(WingmanGauge, DotsAreRedAtHalfHullAndBrightWhileFlashing)
{
    const std::vector<int> alpha = make_wing("Alpha", 4);
    make_wing("Beta", 2);
    hud_wingman_gauge_init();
    const int dots = piece_handle(4);
    ASSERT_GE(dots, 0);
    Wingman_status[0].hull_fraction[1] = 0.5f;
    Wingman_status[0].slot_state[2] = HUD_WINGMAN_STATUS_DEAD;
    Wingman_status[0].slot_state[3] = HUD_WINGMAN_STATUS_DEPARTED;
    draw();
    // Two wings: columns 3 and 4 (x 572 and 607 at 640 x 480).
    std::vector<drawn> got;
    for (const drawn &d : log_of_draws()) {
        if (d.text.empty() && (d.bitmap == dots || d.bitmap == dots + 1)) {
            got.push_back(d);
        }
    }
    ASSERT_EQ(got.size(), 6u);
    hud_gauge_set_color(HUD_GAUGE_WINGMEN_STATUS, -1);
    const color normal = gr_screen.current_color;
    const struct {
        int frame, x, y, r, g, b;
    } expect[] = {
        {0, 572, 159, normal.red, normal.green, normal.blue},
        {0, 565, 167, 126, 6, 6},
        {1, 579, 167, 126, 6, 6},
        {1, 572, 175, normal.red, normal.green, normal.blue},
        {0, 607, 159, normal.red, normal.green, normal.blue},
        {0, 600, 167, normal.red, normal.green, normal.blue},
    };
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].bitmap, dots + expect[i].frame) << i;
        EXPECT_EQ(got[i].x, expect[i].x) << i;
        EXPECT_EQ(got[i].y, expect[i].y) << i;
        EXPECT_EQ(got[i].r, expect[i].r) << i;
        EXPECT_EQ(got[i].g, expect[i].g) << i;
        EXPECT_EQ(got[i].b, expect[i].b) << i;
    }

    // A hit: the red dot turns bright red and back every 200 ms for 1400 ms.
    // (A bolt striking a wingman in flight is seen flashing its dot in the
    // depot flight test.)
    hud_wingman_status_flash_slot(Ships[alpha[1]].wing_status_wing, Ships[alpha[1]].wing_status_pos);
    std::vector<int> reds;
    for (int t = 0; t < 9; t++) {
        draw();
        for (const drawn &d : log_of_draws()) {
            if (d.x == 565 && d.y == 167) {
                reds.push_back(d.r);
            }
        }
        timestamp_advance(0.2f);
    }
    EXPECT_EQ(reds, (std::vector<int>{200, 126, 200, 126, 200, 126, 200, 126, 126}));
}

TEST_F(WingmanGauge, LayoutsForOneToFiveWings)
{
    make_wing("Alpha", 2);
    hud_wingman_gauge_init();
    const int left = piece_handle(1), middle = piece_handle(2), right = piece_handle(3), dots = piece_handle(4);
    ASSERT_GE(left, 0);
    struct layout {
        int wings;
        int left_x;
        std::vector<std::pair<int, int>> middles;
        std::vector<int> first_dot_x;  // slot 0 of each shown wing
        std::vector<std::string> labels;
    };
    const layout layouts[] = {
        {2, 550, {}, {572, 607}, {"alp", "bet"}},
        {3, 515, {{586, 144}}, {537, 572, 607}, {"alp", "bet", "gam"}},
        {4, 480, {{551, 144}, {586, 144}}, {502, 537, 572, 607}, {"alp", "bet", "gam", "del"}},
        {5, 445, {{516, 144}, {551, 144}, {586, 144}}, {467, 502, 537, 572, 607}, {"alp", "bet", "gam", "del", "eps"}},
    };
    for (const layout &l : layouts) {
        for (int w = 0; w < HUD_WINGMAN_MAX_WINGS; w++) {
            show_wing(w, w < l.wings ? 3 : 0);
        }
        draw();
        EXPECT_EQ(pieces(left), (std::vector<std::pair<int, int>>{{l.left_x, 144}})) << l.wings;
        EXPECT_EQ(pieces(middle), l.middles) << l.wings;
        EXPECT_EQ(pieces(right), (std::vector<std::pair<int, int>>{{621, 144}})) << l.wings;
        std::vector<int> first;
        for (const auto &p : pieces(dots, 2)) {
            if (p.second == 159) {
                first.push_back(p.first);
            }
        }
        EXPECT_EQ(first, l.first_dot_x) << l.wings;
        std::vector<std::string> labels;
        const std::vector<drawn> t = texts();
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t[0].text, "wingmen");
        EXPECT_EQ(t[0].x, l.left_x + 2);
        EXPECT_EQ(t[0].y, 146);
        for (size_t i = 1; i < t.size(); i++) {
            labels.push_back(t[i].text);
            EXPECT_EQ(t[i].y, 185);
        }
        EXPECT_EQ(labels, l.labels) << l.wings;
    }
}

TEST_F(WingmanGauge, ALoneWingUsesTheDiamondAndNeedsTwoShips)
{
    make_wing("Alpha", 1);
    hud_wingman_gauge_init();
    draw();
    EXPECT_TRUE(log_of_draws().empty());

    const int dots = piece_handle(4);
    struct lone_case {
        int ships;
        std::vector<std::pair<int, int>> dots;
    };
    const lone_case cases[] = {
        {2, {{589, 159}, {582, 167}}},
        {4, {{589, 159}, {582, 167}, {596, 167}, {589, 175}}},
        // Slots 4 and 5 take the lower outer places of a column.
        {6, {{589, 159}, {582, 167}, {596, 167}, {589, 175}, {578, 175}, {600, 175}}},
    };
    for (const lone_case &c : cases) {
        show_wing(0, c.ships);
        draw();
        EXPECT_EQ(pieces(dots, 2), c.dots) << c.ships;
        const std::vector<drawn> t = texts();
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[1].text, "alp");
        EXPECT_EQ(t[1].y, 159 + 26);
    }

    // The same positions at 1024 x 768.
    gr_screen.res = GR_1024;
    int x = 0, y = 0;
    ASSERT_TRUE(hud_wingman_dot_position(1, 4, 5, &x, &y));
    EXPECT_EQ(x, 982);
    EXPECT_EQ(y, 175);
    ASSERT_TRUE(hud_wingman_dot_position(2, 3, 1, &x, &y));
    EXPECT_EQ(x, 849 + 105 - 7);
    EXPECT_EQ(y, 167);
    EXPECT_FALSE(hud_wingman_dot_position(2, 5, 0, &x, &y));
    EXPECT_FALSE(hud_wingman_dot_position(2, 0, 6, &x, &y));
}

TEST_F(WingmanGauge, TheOtherTeamsWingIsHiddenInATeamGame)
{
    make_wing("Alpha", 2);
    make_wing("Beta", 2);
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_TEAM;
    Mission_info.game_type = MISSION_TYPE_MULTI_TEAMS;
    local_net_player = &net_players[0];
    local_net_player->team = 1;
    // Team games name the wings by the team wing names.
    for (int i = 0; i < 2; i++) {
        SAFE_STRCPY(Wings[i].name, Tvt_wing_names[i]);
    }
    for (int i = 0; i < Num_wings; i++) {
        for (int k = 0; k < Wings[i].present_count; k++) {
            hud_wingman_assign_ship(Wings[i].ships[k]);
        }
    }
    hud_wingman_gauge_init();
    EXPECT_EQ(Wingman_status[0].hidden, 1);
    EXPECT_EQ(Wingman_status[1].hidden, 0);
    draw();
    const int dots = piece_handle(4);
    // One wing shown: the diamond, for the second wing only.
    EXPECT_EQ(pieces(dots, 2), (std::vector<std::pair<int, int>>{{589, 159}, {582, 167}}));
    local_net_player->team = 0;
}

class WingmanGaugeWithoutDots : public WingmanGauge {
protected:
    int skip_piece() const override { return 4; }
};

TEST_F(WingmanGaugeWithoutDots, AMissingPieceWarnsAndLeavesTheRecords)
{
    make_wing("Alpha", 3);
    Wingman_status[3].in_use = 7;
    hud_wingman_gauge_init();
    EXPECT_EQ(world.warnings().count("Error loading Wingman_status_filenames[gr_screen.res][i]'\n"), 1);
    EXPECT_EQ(Wingman_status[3].in_use, 7);
    Wingman_status[3].in_use = 0;
    // The level start tries again.
    hud_wingman_gauge_init();
    EXPECT_EQ(world.warnings().count("Error loading Wingman_status_filenames[gr_screen.res][i]'\n"), 2);
    // No dots without the dot piece; the frame pieces still draw.
    show_wing(0, 3);
    draw();
    for (const drawn &d : log_of_draws()) {
        EXPECT_TRUE(!d.text.empty() || d.y == 144) << d.x << "," << d.y;
    }
}

}  // namespace
