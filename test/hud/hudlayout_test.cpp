// Every text of the HUD lies inside the frame its gauge draws, clear of the
// frame's lines, at both base resolutions, and no gauge is drawn over
// another: our campaign's missions played headless through the game's own
// mission start and simulation frames on the bundled tables, models, HUD
// art and fonts, each gauge then drawn as the HUD frame draws it through the
// recording renderer. A text's rectangle is its ink, walked glyph by glyph
// through the font as the renderer draws it; a frame is the gauge's art,
// whose alpha pixels are read from the bundled animations.

#include "hud/hud.h"

#include "ai/aisquadorders.h"
#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "graphics/font.h"
#include "hud/hudconfig.h"
#include "hud/hudescort.h"
#include "hud/hudets.h"
#include "hud/hudmessage.h"
#include "hud/hudparse.h"
#include "hud/hudreticle.h"
#include "hud/hudshield.h"
#include "hud/hudsquadmsg.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "hud/hudweapons.h"
#include "io/key.h"
#include "io/timer.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "mission/missiontraining_internal.h"
#include "playerman/player.h"
#include "radar/radar.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }    // one past
    int bottom() const { return y + h; }  // one past
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(const rect &o) const
    {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    bool overlaps(const rect &o) const
    {
        return !empty() && !o.empty() && o.x < right() && x < o.right() && o.y < bottom() && y < o.bottom();
    }
    rect joined(const rect &o) const
    {
        if (empty()) {
            return o;
        }
        if (o.empty()) {
            return *this;
        }
        rect r;
        r.x = std::min(x, o.x);
        r.y = std::min(y, o.y);
        r.w = std::max(right(), o.right()) - r.x;
        r.h = std::max(bottom(), o.bottom()) - r.y;
        return r;
    }
};

std::string describe(const rect &r)
{
    std::ostringstream s;
    s << "(" << r.x << ", " << r.y << ") " << r.w << "x" << r.h;
    return s.str();
}

// A text as the renderer draws it: the pixels its glyphs ink, in base
// coordinates.
struct inked_text {
    std::string text;
    rect ink;
};

// The ink of one line of text drawn, walked as the renderer's string slot
// walks it in the font and clip current then, as far as the clip shows it.
rect ink_of(const drawn_text &t)
{
    rect ink;
    const font *f = t.typeface;
    if (!f || !f->bm_data) {
        return ink;
    }
    // The glyph lookups read the current font.
    font *const was = Current_font;
    Current_font = const_cast<font *>(f);
    const char *text = t.text.c_str();
    int pen_x = t.left;
    const int y = t.y;
    int spacing = 0;
    int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    for (const char *s = text; *s && *s != '\n'; s++) {
        pen_x += spacing;
        int width = 0;
        const int glyph = gr_char_width_and_spacing((ubyte)s[0], (ubyte)s[1], &width, &spacing);
        if (glyph < 0) {
            continue;
        }
        int column = 0, row = 0;
        gr_get_font_glyph_position(glyph, &column, &row);
        for (int gy = 0; gy < f->h; gy++) {
            for (int gx = 0; gx < width; gx++) {
                const int px = column + gx, py = row + gy;
                if (px < f->bm_w && py < f->bm_h && f->bm_data[(size_t)py * f->bm_w + px]) {
                    left = std::min(left, pen_x + gx);
                    right = std::max(right, pen_x + gx + 1);
                    top = std::min(top, y + gy);
                    bottom = std::max(bottom, y + gy + 1);
                }
            }
        }
    }
    Current_font = was;
    if (right > left) {
        // What the clip lets through of it.
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, t.clip_w);
        bottom = std::min(bottom, t.clip_h);
        if (right > left && bottom > top) {
            ink = {left + t.clip_x, top + t.clip_y, right - left, bottom - top};
        }
    }
    return ink;
}

// A piece of gauge art drawn: the bitmap section and where it went.
struct drawn_art {
    int bitmap;
    rect at;
    int sx, sy;
};

std::vector<drawn_art> art_drawn()
{
    std::vector<drawn_art> out;
    for (const drawn_bitmap &b : recording_renderer::bitmaps()) {
        if (b.bitmap < 0) {
            continue;
        }
        if (b.section) {
            out.push_back({b.bitmap, {b.x, b.y, b.w, b.h}, b.sx, b.sy});
        } else {
            int w = 0, h = 0;
            bm_get_info(b.bitmap, &w, &h);
            out.push_back({b.bitmap, {b.x, b.y, w, h}, 0, 0});
        }
    }
    return out;
}

// The art's alpha at the pixel (x, y) of the screen (0 outside it).
int alpha_at(const drawn_art &a, int x, int y)
{
    bitmap *bmp = bm_lock(a.bitmap, 8, BMP_AABITMAP);
    if (!bmp || !bmp->data) {
        return 0;
    }
    const int bx = a.sx + x - a.at.x, by = a.sy + y - a.at.y;
    int alpha = 0;
    if (bx >= 0 && by >= 0 && bx < bmp->w && by < bmp->h) {
        alpha = ((const ubyte *)bmp->data)[(size_t)by * bmp->w + bx];
    }
    bm_unlock(a.bitmap);
    return alpha;
}

// What one gauge drew.
struct gauge_drawing {
    std::string name;
    std::vector<inked_text> texts;
    std::vector<drawn_art> art;
    rect frame;  // the art's extent, empty for a gauge without art
    // Its art boxes its texts in; the reticle's arcs do not, and its
    // numbers stand beside them (they still keep clear of the arcs' lines).
    bool boxed = true;
};

// Draws with the recording renderer and keeps what was drawn.
gauge_drawing record(const std::string &name, const std::function<void()> &draw)
{
    recording_renderer::clear();
    gr_set_font(0);
    draw();
    gauge_drawing g;
    g.name = name;
    for (const drawn_text &t : recording_renderer::texts()) {
        g.texts.push_back({t.text, ink_of(t)});
    }
    g.art = art_drawn();
    for (const drawn_art &a : g.art) {
        g.frame = g.frame.joined(a.at);
    }
    return g;
}

// The faults of one gauge: a text outside its frame, a text that a line of
// its art runs through (under a text the art is one even shade: dark, a
// faint fill or a lit plate), a text beyond the screen.
std::vector<std::string> faults_of(const gauge_drawing &g, const rect &screen)
{
    std::vector<std::string> out;
    for (const drawn_art &a : g.art) {
        if (a.at.empty()) {
            out.push_back(g.name + ": its art " + std::to_string(a.bitmap) + " is no bitmap the manager holds");
        }
    }
    for (const inked_text &t : g.texts) {
        if (t.ink.empty()) {
            continue;
        }
        const std::string what = g.name + ": \"" + t.text + "\" at " + describe(t.ink);
        if (!screen.contains(t.ink)) {
            out.push_back(what + " runs off the screen");
        }
        if (g.frame.empty()) {
            continue;
        }
        if (g.boxed && !g.frame.contains(t.ink)) {
            out.push_back(what + " runs out of the frame " + describe(g.frame));
            continue;
        }
        for (const drawn_art &a : g.art) {
            if (!a.at.overlaps(t.ink)) {
                continue;
            }
            int lowest = 1 << 30, highest = -1;
            for (int y = std::max(t.ink.y, a.at.y); y < std::min(t.ink.bottom(), a.at.bottom()); y++) {
                for (int x = std::max(t.ink.x, a.at.x); x < std::min(t.ink.right(), a.at.right()); x++) {
                    const int alpha = alpha_at(a, x, y);
                    lowest = std::min(lowest, alpha);
                    highest = std::max(highest, alpha);
                }
            }
            if (highest > lowest) {
                out.push_back(what + " is crossed by the art at " + describe(a.at));
                break;
            }
        }
    }
    return out;
}

// The texts of a gauge whose art is only lines and bars: each keeps a row
// and a column of empty art all round its ink, so that no line or bar
// touches it.
std::vector<std::string> touching_art(const gauge_drawing &g)
{
    std::vector<std::string> out;
    for (const inked_text &t : g.texts) {
        if (t.ink.empty()) {
            continue;
        }
        const rect around = {t.ink.x - 1, t.ink.y - 1, t.ink.w + 2, t.ink.h + 2};
        for (const drawn_art &a : g.art) {
            bool touched = false;
            for (int y = std::max(around.y, a.at.y); y < std::min(around.bottom(), a.at.bottom()) && !touched; y++) {
                for (int x = std::max(around.x, a.at.x); x < std::min(around.right(), a.at.right()); x++) {
                    if (alpha_at(a, x, y) > 0) {
                        touched = true;
                        break;
                    }
                }
            }
            if (touched) {
                out.push_back(g.name + ": \"" + t.text + "\" at " + describe(t.ink) + " touches the art at " +
                              describe(a.at));
                break;
            }
        }
    }
    return out;
}

// True when a pixel is drawn by the art of both gauges.
bool art_meets(const gauge_drawing &a, const gauge_drawing &b)
{
    if (!a.frame.overlaps(b.frame)) {
        return false;
    }
    const int x0 = std::max(a.frame.x, b.frame.x), x1 = std::min(a.frame.right(), b.frame.right());
    const int y0 = std::max(a.frame.y, b.frame.y), y1 = std::min(a.frame.bottom(), b.frame.bottom());
    auto drawn = [](const gauge_drawing &g, int x, int y) {
        for (const drawn_art &art : g.art) {
            if (alpha_at(art, x, y) > 0) {
                return true;
            }
        }
        return false;
    };
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            if (drawn(a, x, y) && drawn(b, x, y)) {
                return true;
            }
        }
    }
    return false;
}

// The bundled data and campaign mission, at one base resolution.
class HudTextFit : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        res = GetParam();
        // Tables, models and missions, and the HUD art and fonts linked.
        runner.use_bundled_data();
        runner.set_interface_res(res);
    }
    void TearDown() override
    {
        if (Player) {
            Player->flags &= ~PLAYER_FLAG_MSG_MENU;
        }
        font_close();
    }
    bool start(const char *mission)
    {
        // A new pilot's controls: a training mission stops at a popup for an
        // unbound control that an earlier test left.
        control_bindings_reset_defaults();
        if (!runner.start(mission)) {
            return false;
        }
        // The fonts, as the game has them before any mission (whatever an
        // earlier test left loaded); the message window takes its size from
        // the font at mission start, so it is set up again with them.
        font_close();
        font_init();
        gr_set_font(0);
        hud_message_init();
        squadmsg_init_texts();
        radar_setup(0);
        hud_config_defaults();
        return true;
    }
    rect screen() const { return {0, 0, res ? 1024 : 640, res ? 768 : 480}; }

    // Every fault of every gauge, and of every two gauges whose frames meet.
    std::string faults(const std::vector<gauge_drawing> &gauges) const
    {
        std::string out;
        for (const gauge_drawing &g : gauges) {
            for (const std::string &f : faults_of(g, screen())) {
                out += f + "\n";
            }
        }
        for (size_t i = 0; i < gauges.size(); i++) {
            for (size_t j = i + 1; j < gauges.size(); j++) {
                // The reticle's arcs leave room inside their extent: there
                // only drawn pixels of both count.
                const bool open = !gauges[i].boxed || !gauges[j].boxed;
                if (open ? art_meets(gauges[i], gauges[j]) : gauges[i].frame.overlaps(gauges[j].frame)) {
                    out += gauges[i].name + " " + describe(gauges[i].frame) + " lies over " + gauges[j].name + " " +
                           describe(gauges[j].frame) + "\n";
                }
            }
        }
        return out;
    }

    // Three message lines up in the message window: it takes one line
    // from its queue per scroll step, so it is drawn every frame.
    rect show_message_lines()
    {
        for (int i = 0; i < 3; i++) {
            hud_message_printf("Alpha %d: a message line long enough to run well across the top of the screen", i + 2);
        }
        for (int i = 0; i < 60; i++) {
            runner.step(1);
            hud_message_window_draw();
        }
        const gauge_drawing messages = record("message window", [] { hud_message_window_draw(); });
        EXPECT_GE(messages.texts.size(), 3u);
        rect lines;
        for (const inked_text &t : messages.texts) {
            lines = lines.joined(t.ink);
        }
        return lines;
    }

    int res = 0;
    missionrunner::MissionRunner runner;
};

// The late 3-D pass of one frame, seen from the player's cockpit.
void late_3d_pass()
{
    vec3d eye = player_obj->pos;
    matrix orient = player_obj->orient;
    r3d_start_frame(0, __FILE__, __LINE__);
    r3d_set_view_matrix(&eye, &orient, View_zoom);
    hud_late_3d_pass(1.0f / 30.0f);
    r3d_end_frame(__FILE__, __LINE__);
}

TEST_P(HudTextFit, TheDepotsGaugesKeepTheirTextsInsideTheirFramesAndApart)
{
    ASSERT_TRUE(start("nw-depot.cv2"));
    // Until the raiders are in and their directive is up.
    runner.run_until([&] { return runner.ship_objnum("Raider A") >= 0 && Training_obj_num_lines > 0; }, 90.0f);
    ASSERT_GT(Training_obj_num_lines, 0) << "no directive";
    ASSERT_NE(Player_ship, nullptr);
    hud_target_next(-1);
    ASSERT_GE(Player_ai->target_obj, 0) << "nothing to target";
    runner.step(3);
    // A hurt ship with a damaged subsystem, a support ship on its way, an
    // objective just done and a depot on the escort list.
    player_obj->hull_strength *= 0.5f;
    ship_subsys *sub = Player_ship->subsys_list.next;
    ASSERT_NE(sub, &Player_ship->subsys_list);
    sub->current_hits = sub->max_hits * 0.4f;
    ship_recalc_subsys_strengths(Player_ship);
    hud_support_view_begin();
    hud_objective_notify_start(0, 1);
    const int depot = runner.ship_objnum("Depot 1");
    ASSERT_GE(depot, 0);
    hud_escort_add_ship(&obj_array[depot], 1);
    runner.step(2);

    std::vector<gauge_drawing> gauges;
    gauges.push_back(record("mission time", [] {
        hud_gauge_set_color(HUD_GAUGE_MISSION_TIME, -4);
        hud_mission_time_draw();
    }));
    gauges.push_back(record("kills", [] {
        hud_gauge_set_color(HUD_GAUGE_KILLS, -4);
        hud_kills_gauge_draw();
    }));
    gauges.push_back(record("weapons", [] {
        hud_gauge_set_color(HUD_GAUGE_WEAPONS, -4);
        hud_show_weapons_gauge();
    }));
    gauges.push_back(record("countermeasures", [] {
        hud_gauge_set_color(HUD_GAUGE_CMEASURE, -4);
        hud_show_countermeasure_gauge();
    }));
    gauges.push_back(record("auto icons", [] { hud_show_auto_icons(); }));
    gauges.push_back(record("power management", [] { ets_gauge_draw(); }));
    gauges.push_back(record("directives", [] { mission_training_render(); }));
    gauges.push_back(record("target monitor", [] {
        target_monitor_render();
        target_monitor_draw_distance_speed();
        target_monitor_draw_cargo(&obj_array[Player_ai->target_obj], 1.0f / 30.0f);
    }));
    gauges.push_back(record("escort list", [] {
        hud_gauge_set_color(HUD_GAUGE_ESCORT, -4);
        hud_escort_render();
    }));
    gauges.push_back(record("damage", [] { hud_damage_gauge_check(); }));
    gauges.push_back(record("support", [] { hud_support_gauge_draw(); }));
    gauges.push_back(record("objective notice", [] { hud_objective_notify_draw(); }));
    gauges.push_back(record("player shield", [] { hud_shield_icon_draw(player_obj); }));
    gauges.push_back(record("target shield", [] { hud_shield_icon_draw(&obj_array[Player_ai->target_obj]); }));
    gauges.push_back(
        record("shield mini", [] { hud_shield_mini_draw(&obj_array[Player_ai->target_obj], -1, -1, 0, 0); }));
    gauges.push_back(record("radar", [] { hud_radar_pass(); }));
    gauges.push_back(record("reticle", [] { hud_reticle_draw(); }));
    gauges.back().boxed = false;
    // Every gauge of the table was drawn: its art, and its texts but for
    // the shield icons.
    for (const gauge_drawing &g : gauges) {
        EXPECT_FALSE(g.frame.empty() && g.name != "shield mini") << g.name << " drew no art";
        const bool art_only = g.name.find("shield") != std::string::npos || g.name == "radar";
        EXPECT_FALSE(g.texts.empty() && !art_only) << g.name << " drew no text";
    }
    std::string found = faults(gauges);

    // The other states of the auto icons and a low weapon energy.
    Player->flags |= PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_AUTO_MATCH;
    const gauge_drawing lit_icons = record("auto icons lit", [] { hud_show_auto_icons(); });
    Player->flags &= ~(PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_AUTO_MATCH);
    for (const std::string &f : faults_of(lit_icons, screen())) {
        found += f + "\n";
    }
    EXPECT_EQ(found, "");
}

// The energy gauge's letters stand clear of the bars above and below them
// at every share of the energy, the weapons display's title, selection
// marks, names and counts clear of its frame and rules (the depot's fighter
// carries a ballistic gun, so the wider display is drawn), and the clock
// and its time compression clear of their box.
TEST_P(HudTextFit, EnergyLettersWeaponLinesAndTheClockStandClearOfTheirArt)
{
    ASSERT_TRUE(start("nw-depot.cv2"));
    runner.step(3);
    ASSERT_NE(Player_ship, nullptr);
    std::string found;
    const int levels[][3] = {{4, 4, 4}, {0, 0, 0}, {12, 0, 0}, {0, 12, 0}, {2, 2, 8}, {12, 12, 12}};
    for (const auto &l : levels) {
        Player_ship->ets_weapon_level = l[0];
        Player_ship->ets_shield_level = l[1];
        Player_ship->ets_engine_level = l[2];
        const gauge_drawing ets = record("power management " + std::to_string(l[0]) + "-" + std::to_string(l[1]) +
                                             "-" + std::to_string(l[2]),
                                         [] { ets_gauge_draw(); });
        EXPECT_EQ(ets.texts.size(), 3u) << ets.name;
        for (const std::string &f : touching_art(ets)) {
            found += f + "\n";
        }
    }
    const gauge_drawing weapons = record("weapons", [] {
        hud_gauge_set_color(HUD_GAUGE_WEAPONS, -4);
        hud_show_weapons_gauge();
    });
    EXPECT_GE(weapons.texts.size(), 4u);
    const gauge_drawing clock = record("mission time", [] {
        hud_gauge_set_color(HUD_GAUGE_MISSION_TIME, -4);
        hud_mission_time_draw();
    });
    EXPECT_EQ(clock.texts.size(), 2u);
    for (const gauge_drawing *g : {&weapons, &clock}) {
        for (const std::string &f : touching_art(*g)) {
            found += f + "\n";
        }
    }
    EXPECT_EQ(found, "");
}

// The training mission's directives, with the key hint of the current
// one, grow with their lines; the instructor's message box beside them
// holds its lines.
TEST_P(HudTextFit, TrainingDirectivesAndTheInstructorsBoxKeepTheirTextsInside)
{
    ASSERT_TRUE(start("tr-basics.cv2"));
    // Until the first directive with its key hint is up and the instructor
    // speaks (the HUD's drawing starts the queued messages).
    const int frames = runner.run_until(
        [] {
            mission_training_render();
            return Training_obj_num_lines >= 2 && Training_buf[0];
        },
        60.0f);
    ASSERT_GE(Training_obj_num_lines, 2) << "no directive with a key hint after " << frames << " frames";
    ASSERT_TRUE(Training_buf[0]) << "no instructor's message";
    // Without a sound device the instructor's voice ends at once and the
    // text with it: held up here as it is while the voice speaks.
    Training_voice = -1;
    Training_message_end = timestamp(5000);

    // The directives alone: the message box is left out for this drawing.
    const int message_lines = Training_message_lines;
    Training_message_lines = 0;
    const gauge_drawing directives = record("directives", [] { mission_training_render(); });
    Training_message_lines = message_lines;
    EXPECT_GE(directives.texts.size(), 3u);
    std::string found;
    for (const std::string &f : faults_of(directives, screen())) {
        found += f + "\n";
    }

    // The message box alone: its tinted rectangle, 266 wide and a font
    // height more than its lines, holds every line.
    const int lines = Training_obj_num_lines;
    Training_obj_num_lines = 0;
    gauge_drawing box = record("instructor's message", [] { mission_training_render(); });
    Training_obj_num_lines = lines;
    ASSERT_FALSE(box.texts.empty());
    const int fh = gr_get_font_height();
    box.frame = {res ? 379 : 174, res ? 125 : 40, 266, (std::min(Training_message_lines, 10) + 1) * fh};
    for (const std::string &f : faults_of(box, screen())) {
        found += f + "\n";
    }
    EXPECT_FALSE(box.frame.overlaps(directives.frame));
    EXPECT_EQ(found, "");
}

// The talking head of Command's first words in the depot keeps its caption
// in its frame, below the message window's three lines.
TEST_P(HudTextFit, TheTalkingHeadKeepsItsCaptionInItsFrameBelowTheMessageLines)
{
    ASSERT_TRUE(start("nw-depot.cv2"));
    // The message lines stand where they always do: seen first, then the
    // head of Command's orders a few seconds in.
    const rect lines = show_message_lines();
    runner.run_until([] { return message_head_anim_playing() != 0; }, 40.0f);
    ASSERT_TRUE(message_head_anim_playing()) << "no talking head";
    const gauge_drawing head = record("talking head", [] { hud_talking_head_draw(); });
    EXPECT_FALSE(head.texts.empty());
    EXPECT_FALSE(head.frame.empty());
    std::string found;
    for (const std::string &f : faults_of(head, screen())) {
        found += f + "\n";
    }
    EXPECT_EQ(found, "");
    EXPECT_FALSE(head.frame.overlaps(lines)) << describe(head.frame) << " over the message lines " << describe(lines);
}

// The squad menu's pages hold their lines between their top and bottom:
// the first page, the ships, and a ship's orders over two pages.
TEST_P(HudTextFit, TheSquadMenuKeepsItsLinesInsideItsBox)
{
    ASSERT_TRUE(start("nw-depot.cv2"));
    runner.step(30 * 3);
    static bool keys_ready = false;
    if (!keys_ready) {
        key_init();
        keys_ready = true;
    }
    key_flush();
    squadmsg_toggle();
    ASSERT_TRUE(Player->flags & PLAYER_FLAG_MSG_MENU);
    std::string found;
    auto page = [&](const char *name) {
        const gauge_drawing menu = record(name, [] { squadmsg_frame(); });
        EXPECT_GE(menu.texts.size(), 2u) << name;
        for (const std::string &f : faults_of(menu, screen())) {
            found += f + "\n";
        }
        return menu;
    };
    // A key of the menu, pressed for one frame of it.
    auto press = [](int key) {
        key_record_event(key, 1, 0);
        squadmsg_shortcut_key(key);
        squadmsg_frame();
        key_record_event(key, 0, 0);
    };
    page("squad menu");
    press(KEY_1);
    page("squad menu, ships");
    press(KEY_1);
    page("squad menu, orders");
    press(KEY_PAGEDOWN);
    page("squad menu, more orders");
    EXPECT_EQ(found, "");
}

// Off-screen indicators and their distances stay clear of the message
// window's lines, for a target above the player and one up to the left.
TEST_P(HudTextFit, OffscreenIndicatorsKeepBelowTheMessageLines)
{
    ASSERT_TRUE(start("nw-depot.cv2"));
    runner.step(30 * 30);
    hud_target_next(-1);
    ASSERT_GE(Player_ai->target_obj, 0);
    const rect lines = show_message_lines();

    object *target = &obj_array[Player_ai->target_obj];
    const vec3d up = player_obj->orient.uvec, right = player_obj->orient.rvec, fwd = player_obj->orient.fvec;
    const struct {
        const char *where;
        float r, u, f;
    } places[] = {{"above", 0.0f, 800.0f, 60.0f}, {"up to the left", -500.0f, 800.0f, 60.0f},
                  {"left, a little up", -800.0f, 40.0f, 60.0f}};
    std::string found;
    for (const auto &p : places) {
        vec3d pos = player_obj->pos;
        vec3d_add_scaled(&pos, &right, p.r);
        vec3d_add_scaled(&pos, &up, p.u);
        vec3d_add_scaled(&pos, &fwd, p.f);
        target->pos = pos;
        runner.step(1);
        const gauge_drawing indicator = record(std::string("indicator ") + p.where, late_3d_pass);
        bool distance_drawn = false;
        for (const inked_text &t : indicator.texts) {
            distance_drawn = distance_drawn || !t.ink.empty();
            if (t.ink.overlaps(lines)) {
                found += indicator.name + ": \"" + t.text + "\" at " + describe(t.ink) + " lies over the message lines " +
                         describe(lines) + "\n";
            }
        }
        EXPECT_TRUE(distance_drawn) << p.where;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_line" && c.args.size() >= 4) {
                const rect bar = {(int)std::min(c.args[0], c.args[2]), (int)std::min(c.args[1], c.args[3]),
                                  (int)std::fabs(c.args[2] - c.args[0]) + 1, (int)std::fabs(c.args[3] - c.args[1]) + 1};
                if (bar.overlaps(lines)) {
                    found += indicator.name + ": its bar " + describe(bar) + " lies over the message lines\n";
                }
            }
        }
    }
    EXPECT_EQ(found, "");
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, HudTextFit, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param_info) {
                             return param_info.param ? "1024x768" : "640x480";
                         });

}  // namespace
