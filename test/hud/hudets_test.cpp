// The energy gauge in the headless test world, drawn through the recording
// renderer from the bundled art.

#include "hud/hudets.h"
#include "hud/hudets_internal.h"

#include "graphics/font.h"
#include "hud/hud.h"
#include "localization/localize.h"
#include "ship/ets_fixture.h"
#include "support/recording_renderer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using etstest::EtsWorld;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- gauge

// The gauge drawn from the bundled "energy1" through the recording renderer.
class EtsGauge : public EtsWorld {
protected:
    // The gauge's art is put into the world's data tree first, then the base fixture is set up,
    // then the global HUD state that the drawing reads.
    void SetUp() override
    {
        const fs::path from = fs::path(TEST_BINARY_DIR) / "data" / "hud" / "energy1.ani";
        fs::create_directories(world.tree().file("data/hud"));
        // A missing source is passed over here; the bar test then stops at its check for the
        // "Cannot load hud ani" warning.
        if (fs::exists(from)) {
            fs::copy_file(from, world.tree().file("data/hud/energy1.ani"), fs::copy_options::overwrite_existing);
        }
        EtsWorld::SetUp();
        ets_gauge_reset();
        saved_font_ = Current_font;
        // Points a global at a member of this fixture, so TearDown has to put the old pointer back
        // before the fixture is destroyed.
        Current_font = &test_font_;
        Lcl_language_german = Lcl_language_french = 0;
        hud_colors_init();
    }
    void TearDown() override
    {
        Current_font = saved_font_;
        Lcl_language_german = Lcl_language_french = 0;
        ets_gauge_reset();
        EtsWorld::TearDown();
    }
    // One bar section drawn: where, its size and the source row.
    struct section {
        int x, y, w, h, sy;
        int bitmap;
    };
    // Sections carry no bitmap of their own in the recording, so each takes the one from the
    // latest gf_set_bitmap before it, or -1 if there was none. The result keeps the drawing order,
    // on which the tests index.
    std::vector<section> sections()
    {
        std::vector<section> out;
        int bitmap = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                bitmap = (int)c.args[0];
            } else if (c.name == "gf_alpha_bitmap_section") {
                out.push_back({(int)c.args[0], (int)c.args[1], (int)c.args[2], (int)c.args[3], (int)c.args[5], bitmap});
            }
        }
        return out;
    }
    // Each string becomes text@x,y with the coordinates cut to whole pixels, so one comparison
    // covers letter, place and order.
    std::vector<std::string> letters()
    {
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(c.text + "@" + std::to_string((int)c.args[0]) + "," + std::to_string((int)c.args[1]));
            }
        }
        return out;
    }
    // Clearing first means sections() and letters() see this one drawing only.
    void draw()
    {
        recording_renderer::clear();
        ets_gauge_draw();
    }
    font test_font_ = {};
    font *saved_font_ = nullptr;
};

TEST_F(EtsGauge, BarsFillByLevelAtTheSlotPositions)
{
    object *o = make("Full", true);
    ets_gauge_init();
    ASSERT_FALSE(world.warnings().contains("Cannot load hud ani")) << world.warnings().joined();
    set_levels(o, 12, 4, 0);
    draw();
    EXPECT_EQ(letters(), (std::vector<std::string>{"G@525,422", "S@542,422", "E@560,422"}));
    const std::vector<section> got = sections();
    // Weapons at 12: only the two filled frames, whole. Shields at 4: the
    // empty part (41 x (1 - 0.333) = 27 rows) then the filled 14. Engines
    // at 0: only the empty frame.
    ASSERT_EQ(got.size(), 8u);
    // The frame is an offset from the empty frame. The two bars fill outwards from the letters
    // between them: at level 4 the upper one is lit in its last 14 rows, from y 380 + 27 = 407,
    // and the lower one in its first 14, so its empty part starts at 430 + 14 = 444.
    struct expect_section {
        int frame, x, y, h, sy;
    } expect[] = {
        {1, 523, 380, 41, 0}, {2, 523, 430, 41, 0},        // weapons, filled
        {0, 540, 380, 27, 0}, {0, 540, 430 + 14, 27, 14},  // shields, empty
        {1, 540, 380 + 27, 14, 27}, {2, 540, 430, 14, 0},  // shields, filled
        {0, 557, 380, 41, 0}, {0, 557, 430, 41, 0},        // engines, empty
    };
    // The weapons' filled frames come from frames 1 and 2 of the animation.
    const int frame0 = got[2].bitmap;
    // Entry 2 serves as the base because full weapons draw no empty section, which makes the
    // shields' the first. The sum relies on the animation's frames having consecutive bitmap
    // numbers.
    for (size_t i = 0; i < got.size(); i++) {
        const expect_section &e = expect[i];
        EXPECT_EQ(got[i].bitmap, frame0 + e.frame) << i;
        EXPECT_EQ(got[i].x, e.x) << i;
        EXPECT_EQ(got[i].y, e.y) << i;
        EXPECT_EQ(got[i].h, e.h) << i;
        EXPECT_EQ(got[i].sy, e.sy) << i;
        EXPECT_EQ(got[i].w, 12) << i;
    }
}

TEST_F(EtsGauge, MissingSystemsShiftTheSlotsOrHideTheGauge)
{
    object *o = make("Glider", true);  // no weapons
    ets_gauge_init();
    set_levels(o, 0, 6, 6);
    draw();
    EXPECT_EQ(letters(), (std::vector<std::string>{"S@525,422", "E@542,422"}));
    for (const section &sec : sections()) {
        EXPECT_LT(sec.x, 557);
    }
    // At level 6 of 12 both bars of a system split into an empty and a filled part: 2 systems x 2
    // bars x 2 parts = 8.
    EXPECT_EQ(sections().size(), 8u);

    // Two systems missing: nothing at all.
    strip_shields(o);
    // Drawn without another ets_gauge_init(), so the missing system has to be noticed at drawing
    // time.
    draw();
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(EtsGauge, LettersFollowTheLanguageAndResolution)
{
    make("Full", true);
    Lcl_language_german = 1;
    gr_screen.res = GR_1024;
    ets_gauge_init();
    draw();
    EXPECT_EQ(letters(), (std::vector<std::string>{"G@882,690", "S@900,690", "A@917,690"}));
    const std::vector<section> got = sections();
    ASSERT_FALSE(got.empty());
    // Holds at any starting level, as the first section begins at the upper bar's top whether it
    // is empty or filled.
    EXPECT_EQ(got[0].x, 880);
    EXPECT_EQ(got[0].y, 648);
}

TEST_F(EtsGauge, AMissingAnimationWarnsOnceAndDrawsNothing)
{
    std::filesystem::remove(world.tree().file("data/hud/energy1.ani"));
    make("Full", true);
    ets_gauge_init();
    // The second call fails to load as well, yet the count below must stay at one.
    ets_gauge_init();
    EXPECT_EQ(world.warnings().count("Cannot load hud ani: Ets_fname[gr_screen.res]\n"), 1);
    draw();
    EXPECT_TRUE(recording_renderer::calls().empty());
}

}  // namespace
