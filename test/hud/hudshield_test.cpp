// The shield gauges in the headless test world: hit blinks of the player's
// and the target's icons over the game clock, brightness codes, the shield
// controls with their costs and timers, the icon registry, the icon drawn
// from the model for a class without an animation, and the target's mini
// icon with its hull number drawn from the bundled art.

#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"
#include "hud/hudparse.h"
#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

class ShieldWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, 300.0f}, nullptr, 1, "Bandit 1");
        ASSERT_GE(player_objnum, 0);
        ASSERT_GE(enemy_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        Player->shield_equalize_timer = 1;
        world.set_player_pointers(player_objnum);
        ai_set_target(Player_ai, -1);
        hud_shield_hit_state_reset(1);
        hud_shield_hit_state_reset(0);
        target_monitor_init();
        Num_escort_ships = 0;
    }
    void TearDown() override
    {
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    static void advance_ms(int ms) { timestamp_set_ticker(timestamp_now() + ms); }
    object *player() { return world.obj(player_objnum); }
    object *enemy() { return world.obj(enemy_objnum); }
    static void set_quads(object *o, float r, float f, float b, float l)
    {
        o->shield_quadrant[0] = r;
        o->shield_quadrant[1] = f;
        o->shield_quadrant[2] = b;
        o->shield_quadrant[3] = l;
    }
    static std::vector<float> quads(const object *o)
    {
        return {o->shield_quadrant[0], o->shield_quadrant[1], o->shield_quadrant[2], o->shield_quadrant[3]};
    }

    TestWorld world;
    int player_objnum = -1;
    int enemy_objnum = -1;
};

TEST_F(ShieldWorld, AHitOnTheFrontBlinksTheTopSegmentUntil300msAfter)
{
    hud_shield_quadrant_hit(player(), 1);
    hud_shield_hit_state *s = &Hud_player_shield_hits;
    EXPECT_EQ(s->hit_flags, 1 << 0);  // quadrant 1 is display index 0
    // The segment starts hidden (bright) and flips every 200 ms until the
    // hit runs out 300 ms later.
    std::vector<int> phases;
    for (int t = 0; t < 300; t += 50) {
        phases.push_back(hud_shield_blink_step(s, 0));
        advance_ms(50);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(hud_shield_blink_step(s, 0), 0);
    hud_shield_hit_tick();
    EXPECT_EQ(s->hit_flags, 0);
    EXPECT_EQ(s->bright_flags, 0);

    // Right and left map to display indexes 1 and 3; the rear stays 2.
    for (int q : {0, 2, 3}) {
        hud_shield_quadrant_hit(player(), q);
    }
    EXPECT_EQ(s->hit_flags, (1 << 1) | (1 << 2) | (1 << 3));
    // The target's gauge heard nothing.
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0);
}

TEST_F(ShieldWorld, AHullHitOnTheTargetFlashesTheMonitorsHullLine)
{
    // Not the target yet: no state changes.
    hud_shield_quadrant_hit(enemy(), -1);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0);
    EXPECT_TRUE(target_monitor_flash_expired(2));

    ai_set_target(Player_ai, enemy_objnum);
    ASSERT_EQ(Player_ai->target_obj, enemy_objnum);
    hud_shield_quadrant_hit(enemy(), -1);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 1 << SHIELD_HIT_HULL);
    EXPECT_EQ(Hud_player_shield_hits.hit_flags, 0);
    EXPECT_FALSE(target_monitor_flash_expired(2));
    advance_ms(1401);
    EXPECT_TRUE(target_monitor_flash_expired(2));

    // A new target clears the target's blinking.
    hud_shield_quadrant_hit(enemy(), 2);
    hud_shield_hit_state_reset(0);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0);
    EXPECT_EQ(Hud_target_shield_hits.hit_timers[2], 1);

    // Non-ships and bad quadrants are ignored.
    hud_shield_quadrant_hit(nullptr, 0);
    hud_shield_quadrant_hit(enemy(), 4);
    EXPECT_EQ(Hud_target_shield_hits.hit_flags, 0);
}

TEST(ShieldBrightness, CodesByStrengthAndLevel)
{
    struct brightness_case {
        float s, m;
        int level;
        int large, mini;
    };
    const brightness_case cases[] = {
        {100.0f, 100.0f, 8, 15, 8},  // a full quadrant at the default level
        {50.0f, 100.0f, 8, 7, 4},
        {0.09f, 100.0f, 8, -1, -1},  // below 0.1: not drawn
        {0.1f, 100.0f, 8, 0, 0},
        {100.0f, 100.0f, 13, 15, 13},
        {60.0f, 100.0f, 13, 10, 8},
        {150.0f, 100.0f, 13, 15, 15},  // held within 0..15
        {100.0f, 0.0f, 8, -1, -1},
    };
    for (const brightness_case &c : cases) {
        EXPECT_EQ(hud_shield_icon_brightness(c.s, c.m, c.level), c.large) << c.s << "/" << c.m << " level " << c.level;
        EXPECT_EQ(hud_shield_mini_brightness(c.s, c.m, c.level), c.mini) << c.s << "/" << c.m << " level " << c.level;
    }
}

TEST_F(ShieldWorld, EqualizeCostsTwoPercentOncePerSecond)
{
    object *o = player();
    const float m = obj_get_max_shield_quad(o);
    ASSERT_GT(m, 0.0f);
    set_quads(o, 10.0f, 40.0f, 20.0f, 30.0f);
    shield_equalize_quadrants(o, Player);
    for (float q : quads(o)) {
        EXPECT_NEAR(q, 100.0f * 0.98f / 4.0f, 1e-4f);
    }
    // A second press within the second costs nothing.
    advance_ms(500);
    set_quads(o, 0.0f, 50.0f, 0.0f, 50.0f);
    shield_equalize_quadrants(o, Player);
    EXPECT_EQ(quads(o), (std::vector<float>{25.0f, 25.0f, 25.0f, 25.0f}));
    // After it the cost is back.
    advance_ms(600);
    set_quads(o, 0.0f, 50.0f, 0.0f, 50.0f);
    shield_equalize_quadrants(o, Player);
    EXPECT_NEAR(o->shield_quadrant[0], 24.5f, 1e-4f);
    // Equal quadrants cost nothing and start no timer.
    advance_ms(2000);
    set_quads(o, 20.0f, 20.0f, 20.0f, 20.0f);
    shield_equalize_quadrants(o, Player);
    EXPECT_EQ(quads(o), (std::vector<float>{20.0f, 20.0f, 20.0f, 20.0f}));
    EXPECT_TRUE(timestamp_passed(Player->shield_equalize_timer));
    // A timer far ahead (more than 1100 ms) does not make the press free.
    Player->shield_equalize_timer = timestamp(5000);
    set_quads(o, 0.0f, 40.0f, 0.0f, 0.0f);
    shield_equalize_quadrants(o, Player);
    EXPECT_NEAR(o->shield_quadrant[2], 9.8f, 1e-4f);
    // No shields, no player record: nothing.
    set_quads(o, 0.0f, 40.0f, 0.0f, 0.0f);
    shield_equalize_quadrants(o, nullptr);
    o->flags |= OBJ_FLAG_NO_SHIELDS;
    shield_equalize_quadrants(o, Player);
    EXPECT_EQ(quads(o), (std::vector<float>{0.0f, 40.0f, 0.0f, 0.0f}));
}

TEST_F(ShieldWorld, AugmentTakesFromTheOtherQuadrantsInProportion)
{
    object *o = player();
    const ship *shipp = world.ship_of(player_objnum);
    const float m = obj_get_max_shield_quad(o);
    const float max = shipp->ship_max_shield_strength;
    ASSERT_FLOAT_EQ(m, max / 4.0f);
    const float a = 0.083f * max;

    set_quads(o, 40.0f, 10.0f, 20.0f, 40.0f);
    shield_augment_quadrant(o, 1);
    const float f = a / 100.0f;
    EXPECT_NEAR(o->shield_quadrant[1], 10.0f + a, 1e-3f);
    EXPECT_NEAR(o->shield_quadrant[0], 40.0f * (1.0f - f), 1e-3f);
    EXPECT_NEAR(o->shield_quadrant[2], 20.0f * (1.0f - f), 1e-3f);
    EXPECT_NEAR(o->shield_quadrant[3], 40.0f * (1.0f - f), 1e-3f);

    // Near the top only the room left moves.
    set_quads(o, m, m - 5.0f, m, m);
    shield_augment_quadrant(o, 1);
    EXPECT_NEAR(o->shield_quadrant[1], m, 1e-3f);
    EXPECT_NEAR(o->shield_quadrant[0] + o->shield_quadrant[2] + o->shield_quadrant[3], 3.0f * m - 5.0f, 1e-3f);

    // A full quadrant, or one above its maximum, gives and takes nothing.
    for (float front : {m, m + 10.0f}) {
        set_quads(o, 10.0f, front, 10.0f, 10.0f);
        shield_augment_quadrant(o, 1);
        EXPECT_EQ(quads(o), (std::vector<float>{10.0f, front, 10.0f, 10.0f}));
    }
    // Empty other quadrants: nothing moves.
    set_quads(o, 0.0f, 5.0f, 0.0f, 0.0f);
    shield_augment_quadrant(o, 1);
    EXPECT_EQ(quads(o), (std::vector<float>{0.0f, 5.0f, 0.0f, 0.0f}));
    // The others cannot give more than they have.
    set_quads(o, 1.0f, 0.0f, 1.0f, 1.0f);
    shield_augment_quadrant(o, 1);
    EXPECT_NEAR(o->shield_quadrant[1], 3.0f, 1e-4f);
    EXPECT_EQ(o->shield_quadrant[0], 0.0f);
    shield_augment_quadrant(o, 4);
    shield_augment_quadrant(nullptr, 1);
}

TEST_F(ShieldWorld, TheRegistryHoldsEightyNames)
{
    const int base = hud_shield_icon_count();
    ASSERT_LE(base, MAX_SHIELD_ICONS);
    hud_shield_register_icon(0, "shieldA");
    const int a = Ship_classes[0].shield_icon;
    EXPECT_STREQ(hud_shield_icon_name(a), "shieldA");
    hud_shield_register_icon(1, "SHIELDa");
    EXPECT_EQ(Ship_classes[1].shield_icon, a);
    for (int i = hud_shield_icon_count(); i < MAX_SHIELD_ICONS; i++) {
        hud_shield_register_icon(1, ("filler" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(hud_shield_icon_count(), MAX_SHIELD_ICONS);
    EXPECT_EQ(Ship_classes[1].shield_icon, MAX_SHIELD_ICONS - 1);
    hud_shield_register_icon(0, "one too many");
    EXPECT_EQ(Ship_classes[0].shield_icon, a);
    EXPECT_EQ(hud_shield_icon_count(), MAX_SHIELD_ICONS);
    EXPECT_EQ(hud_shield_icon_name(MAX_SHIELD_ICONS), nullptr);
}

// A class whose icon animation is missing draws nothing; the draw-time load
// is tried on every frame but reported only once per run.
TEST_F(ShieldWorld, AMissingIconIsReportedOnceAndNothingIsDrawn)
{
    ship *target = world.ship_of(enemy_objnum);
    const int saved_icon = Ship_classes[target->ship_class].shield_icon;
    hud_shield_register_icon(target->ship_class, "shield_nowhere");
    ai_set_target(Player_ai, enemy_objnum);
    recording_renderer::install();
    world.warnings().clear();
    for (int frame = 0; frame < 3; frame++) {
        hud_shield_icon_draw(enemy());
    }
    EXPECT_EQ(world.warnings().count("Could not load in the HUD shield ani: shield_nowhere\n"), 1)
        << world.warnings().joined();
    EXPECT_EQ(recording_renderer::count("gf_alpha_bitmap"), 0);
    EXPECT_EQ(recording_renderer::count("gf_gradient_line"), 0);
    Ship_classes[target->ship_class].shield_icon = (signed char)saved_icon;
}

TEST_F(ShieldWorld, AClassWithoutAnIconGetsOneDrawnFromItsModel)
{
    ship *target = world.ship_of(enemy_objnum);
    ship_class_info *sip = &Ship_classes[target->ship_class];
    sip->shield_icon = -1;
    ai_set_target(Player_ai, enemy_objnum);
    recording_renderer::install();

    // Without the "generate icon" flag there is nothing to draw.
    sip->flags2 &= ~SCF2_GENERATE_ICON;
    hud_shield_icon_draw(enemy());
    EXPECT_EQ(recording_renderer::count("gf_gradient_line"), 0);

    sip->flags2 |= SCF2_GENERATE_ICON;
    const float m = obj_get_max_shield_quad(enemy());
    set_quads(enemy(), m, m, 0.05f, m);  // the rear band is too weak to show
    recording_renderer::clear();
    hud_shield_icon_draw(enemy());
    // Three bands of two lines per column or row: top and bottom 112
    // columns, left 54 rows (display index 2, the rear, is too weak).
    EXPECT_EQ(recording_renderer::count("gf_gradient_line"), 2 * (112 + 54 + 112));
    // The model is drawn into a 112 x 93 box with a projection of its own.
    bool box_clip = false;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_clip" && c.args.size() >= 4 && (int)c.args[2] == 112 && (int)c.args[3] == 93) {
            box_clip = true;
        }
    }
    EXPECT_TRUE(box_clip);
    EXPECT_GT(recording_renderer::count("gf_set_projection"), 0);
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), recording_renderer::count("gf_end_projection"));
    // The first top-band line starts at the layout's target position.
    const recorded_call *first = nullptr;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_gradient_line") {
            first = &c;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    const int *pos = Current_hud_layout.coords[HG_TARGET_SHIELD];
    EXPECT_EQ((int)first->args[0], pos[0]);
    EXPECT_EQ((int)first->args[1], pos[1] + 3);
    EXPECT_EQ((int)first->args[3], pos[1] + 13);
}

// The fixture world with the bundled HUD art, so the mini icon of the
// default layout ("targhit1") loads; the enemy is the player's target.
class ShieldMiniWorld : public ShieldWorld {
protected:
    void SetUp() override
    {
        const std::filesystem::path built = std::filesystem::path(TEST_BINARY_DIR) / "data" / "hud";
        std::filesystem::create_directories(world.tree().file("data/hud"));
        std::filesystem::copy(built, world.tree().file("data/hud"),
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
        ShieldWorld::SetUp();
        // As a mission start outside a nebula sets it: a nebula flight of an
        // earlier test leaves the high contrast on.
        Hud_contrast = 0;
        hud_colors_init();
        hud_gauges_init();
        hud_shield_gauges_init();
        int fps = 0;
        mini_first = bm_load_animation(Current_hud_layout.images[HG_IMAGE_SHIELD_MINI], &mini_frames, &fps, 1,
                                       CF_TYPE_ANY);
        ASSERT_GE(mini_first, 0);
        ASSERT_EQ(mini_frames, 8);
        ai_set_target(Player_ai, enemy_objnum);
        hud_shield_hit_state_reset(0);
    }

    // One frame or text the mini icon drew, with the alpha of its colour.
    struct piece {
        int frame;  // -1 for the hull text
        std::string text;
        int x, y, alpha;
    };
    // Draws the target's mini icon at the layout position through the
    // recording renderer.
    std::vector<piece> draw()
    {
        recording_renderer::install();
        hud_shield_mini_draw(enemy(), -1, -1, 0, 0);
        return drawn_pieces();
    }
    // What was drawn since the renderer was installed, frames counted from
    // the mini icon's first.
    std::vector<piece> drawn_pieces() const
    {
        std::vector<piece> pieces;
        int bitmap = -2;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                bitmap = (int)c.args[0];
            } else if (c.name == "gf_alpha_bitmap") {
                pieces.push_back({bitmap < 0 ? bitmap : bitmap - mini_first, "", (int)c.args[0], (int)c.args[1],
                                  c.colour.alpha});
            } else if (c.name == "gf_string") {
                pieces.push_back({-1, c.text, (int)c.args[0], (int)c.args[1], c.colour.alpha});
            }
        }
        return pieces;
    }
    static std::vector<int> frames(const std::vector<piece> &pieces)
    {
        std::vector<int> out;
        for (const piece &p : pieces) {
            if (p.frame >= 0) {
                out.push_back(p.frame);
            }
        }
        return out;
    }
    static const piece *hull_text(const std::vector<piece> &pieces)
    {
        for (const piece &p : pieces) {
            if (p.frame < 0) {
                return &p;
            }
        }
        return nullptr;
    }
    static std::string mono(const char *text)
    {
        char buf[16];
        std::snprintf(buf, sizeof(buf), "%s", text);
        hud_text_fix_ones(buf);
        return buf;
    }

    int mini_first = -1;
    int mini_frames = 0;
};

// The hull number sits at the layout's text position for its width: 100 at
// "$Text Base:", two digits at "$Text 2 digit:", one at "$Text 1 digit:"
// (a sliver of hull shows 1, none 0); the four segments are frames 0-3 at
// the icon position, each at its brightness code, a quadrant below 0.1 left
// out and none with the no-shields flag.
TEST_F(ShieldMiniWorld, TheMiniIconShowsItsSegmentsAndTheHullNumberAtTheLayoutPositions)
{
    object *o = enemy();
    const float m = obj_get_max_shield_quad(o);
    const float max_hull = world.ship_of(enemy_objnum)->ship_max_hull_strength;
    const int *icon = Current_hud_layout.coords[HG_SHIELD_MINI];
    const int ox = (int)Hud_offset_x, oy = (int)Hud_offset_y;
    struct mini_case {
        const char *what;
        float hull;                  // fraction of the maximum
        std::vector<float> quads;    // right, front, rear, left, as fractions of m
        bool no_shields;
        std::string text;
        int text_slot;
        std::vector<int> frames;
        std::vector<int> alphas;     // of the frames drawn
    };
    const mini_case cases[] = {
        {"full", 1.0f, {1, 1, 1, 1}, false, "100", HG_SHIELD_MINI_TEXT_BASE, {0, 1, 2, 3}, {120, 120, 120, 120}},
        {"45 % hull, halved rear", 0.45f, {1, 1, 0.5f, 1}, false, "45", HG_SHIELD_MINI_TEXT_2_DIGIT, {0, 1, 2, 3},
         {120, 120, 60, 120}},
        {"a sliver of hull", 0.003f, {1, 1, 1, 1}, false, mono("1"), HG_SHIELD_MINI_TEXT_1_DIGIT, {0, 1, 2, 3},
         {120, 120, 120, 120}},
        {"no hull", 0.0f, {1, 1, 1, 1}, false, "0", HG_SHIELD_MINI_TEXT_1_DIGIT, {0, 1, 2, 3}, {120, 120, 120, 120}},
        // Display index 1 is quadrant 0 (right), 3 is quadrant 3 (left).
        {"right quadrant spent", 1.0f, {0.0f, 1, 1, 0.25f}, false, "100", HG_SHIELD_MINI_TEXT_BASE, {0, 2, 3},
         {120, 120, 30}},
        {"no shields", 1.0f, {1, 1, 1, 1}, true, "100", HG_SHIELD_MINI_TEXT_BASE, {}, {}},
    };
    for (const mini_case &c : cases) {
        SCOPED_TRACE(c.what);
        o->hull_strength = max_hull * c.hull;
        set_quads(o, c.quads[0] * m, c.quads[1] * m, c.quads[2] * m, c.quads[3] * m);
        o->flags = c.no_shields ? (o->flags | OBJ_FLAG_NO_SHIELDS) : (o->flags & ~OBJ_FLAG_NO_SHIELDS);
        const std::vector<piece> drawn = draw();
        const piece *text = hull_text(drawn);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->x, Current_hud_layout.coords[c.text_slot][0] + ox);
        EXPECT_EQ(text->y, Current_hud_layout.coords[c.text_slot][1] + oy);
        EXPECT_EQ(frames(drawn), c.frames);
        std::vector<int> alphas;
        for (const piece &p : drawn) {
            if (p.frame >= 0) {
                alphas.push_back(p.alpha);
                EXPECT_EQ(p.x, icon[0] + ox);
                EXPECT_EQ(p.y, icon[1] + oy);
            }
        }
        EXPECT_EQ(alphas, c.alphas);
    }
    o->flags &= ~OBJ_FLAG_NO_SHIELDS;

    // A position given by the caller moves the icon but not the number.
    set_quads(o, m, m, m, m);
    o->hull_strength = max_hull;
    const std::vector<piece> moved = draw();
    hud_shield_mini_draw(o, 40, 50, 5, 7);
    const std::vector<piece> at = drawn_pieces();
    ASSERT_EQ(frames(at).size(), 4u * 2);
    EXPECT_EQ(at.back().x, 40);
    EXPECT_EQ(at.back().y, 50);
    ASSERT_NE(hull_text(moved), nullptr);
    EXPECT_EQ(at[5].frame, -1);
    EXPECT_EQ(at[5].x, hull_text(moved)->x);
    EXPECT_EQ(at[5].y, hull_text(moved)->y);
}

// A hit on the target's front quadrant swaps that segment for its bright
// frame (display index 0 to frame 4) in 200 ms phases until 300 ms after the
// hit, the others untouched; a hull hit blinks the number bright and normal;
// while gauge 23 flashes, the segments take its bright colour.
TEST_F(ShieldMiniWorld, HitsBlinkTheMiniIconsSegmentsAndNumber)
{
    object *o = enemy();
    const float m = obj_get_max_shield_quad(o);
    set_quads(o, m, m, m, m);
    hud_shield_quadrant_hit(o, 1);
    std::vector<std::vector<int>> seen;
    for (int t = 0; t <= 400; t += 100) {
        seen.push_back(frames(draw()));
        advance_ms(100);
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{4, 1, 2, 3}, {4, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 3},
                                                   {0, 1, 2, 3}}));

    hud_shield_quadrant_hit(o, -1);
    std::vector<int> number_alpha;
    for (int t = 0; t <= 400; t += 100) {
        const std::vector<piece> drawn = draw();
        ASSERT_NE(hull_text(drawn), nullptr);
        number_alpha.push_back(hull_text(drawn)->alpha);
        advance_ms(100);
    }
    EXPECT_EQ(number_alpha, (std::vector<int>{220, 220, 120, 120, 120}));

    hud_gauge_flash_start(HUD_GAUGE_TARGET_HULL_SHIELD);
    const std::vector<piece> flashing = draw();
    ASSERT_EQ(frames(flashing).size(), 4u);
    for (const piece &p : flashing) {
        if (p.frame >= 0) {
            EXPECT_EQ(p.alpha, 220) << "frame " << p.frame;
        }
    }
}

}  // namespace
