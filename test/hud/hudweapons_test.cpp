// The weapon and energy gauges in the headless test world, drawn from the
// bundled art through the recording renderer: the weapons display's texts
// and images over bank contents, the variant choice, reload times, line
// flashes, the energy bars and their ballistic form, the afterburner bar,
// countermeasures and the auto icons.

#include "hud/hudweapons.h"
#include "hud/hudweapons_internal.h"

#include "cmdline/cmdline.h"
#include "globalincs/alphacolors.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// The reference is to the recorder's own list, so what it shows changes with the next draw. Copy a
// value out before drawing again, as the flash tests do with their alphas.
const std::vector<drawn_text> &texts()
{
    return recording_renderer::texts();
}

// The alpha of the colour current at each image section drawn.
std::vector<int> section_alphas()
{
    // Whole images are skipped, so the indices count sections only. For a half-full energy bar,
    // entry 0 is the empty upper part and entry 1 the filled lower part.
    std::vector<int> a;
    for (const drawn_bitmap &b : recording_renderer::bitmaps()) {
        if (b.section) {
            a.push_back(b.alpha);
        }
    }
    return a;
}

// One image drawn: its bitmap, where, and the rows of a section.
struct drawn_image {
    // Images are compared by handle, so an expected value has to come from first_frame() or from
    // the class entry that holds it.
    int bitmap;
    int x, y;
    int sy, h;  // -1 for a whole image
};

// Each test gets its own world with one player ship. The usual order is banks(), then extra ammo,
// flags or fire stamps, then level_init(), then draw() and a look at the recorded calls. The bank
// contents have to be in place before level_init(), which picks the images by them.
class WeaponGauges : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        // The values feed the expected results below. A cargo size of 0.5 lets a bank of capacity
        // 100 hold 200 rounds, the fire waits of 2.0 and 0.5 seconds fall on either side of the
        // reload display's rule, and the long cannon name is too wide for the ammunition bar's
        // label.
        world.table("weapons.tbl", "#Primary Weapons\n"
                                   "$Name: Test Laser\n$Energy Consumed: 0.5\n"
                                   "$Name: Test Gun\n$Cargo Size: 0.5\n$Flags: ( \"ballistic\" )\n"
                                   "$Name: Heavy Slugthrower Cannon\n$Cargo Size: 1\n$Flags: ( \"ballistic\" )\n"
                                   "$Name: Icon Laser\n$HUD Image: wicon\n"
                                   "#End\n"
                                   "#Secondary Weapons\n"
                                   "$Name: Test Missile\n$Fire Wait: 2.0\n"
                                   "$Name: cLuStEr BoMb\n$Fire Wait: 0.5\n"
                                   "$Name: Quick Rocket#Alt\n$Fire Wait: 0.5\n"
                                   "$Name: Test Flare\n$Flags: ( \"countermeasure\" )\n"
                                   "#End\n"
                                   "$Player Weapon Precedence: ( \"Test Laser\" )\n");
        // The tables and art are put into the tree before the world starts on it. Tests that need
        // an image to be absent remove the file later, but still before level_init().
        world.tree().copy_built({"hud", "fonts"});
        // The stand-in image reader of the test renderer takes a header line.
        world.tree().write("data/hud/wicon.pcx", bmtest::header_text(16, 8, 8));
        ASSERT_TRUE(world.start());
        world.level_start();
        // A fixed clock makes the timed tests repeatable. It moves only when a test advances it,
        // and it lies far beyond the stamp of 1 that banks() gives each secondary bank, so no bank
        // is reloading unless a test says so.
        timestamp_set_ticker(100000);
        font_init();
        gr_set_font(0);
        ASSERT_NE(Current_font, nullptr);
        hud_config_defaults();
        alpha_colors_init();
        hud_colors_init();
        // These globals outlive a test, so they are set to known values here and put back again in
        // TearDown().
        Lcl_language_german = 0;
        Cmdline_ballistic_gauge = 0;
        Mission_info.flags = 0;
        use_res(GR_640);

        const int objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(objnum, 0);
        player_obj = world.obj(objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        sp = world.ship_of(objnum);
        sip = &Ship_classes[sp->ship_class];
        Player_ship = sp;
        Player = &Players[0];
        Player->flags = 0;
        hud_weapon_gauges_reset();
    }
    void TearDown() override
    {
        // The gauges are reset and the font closed while the world still exists. The player
        // pointers refer to objects of that world, which goes away with the fixture, so they are
        // cleared too.
        hud_weapon_gauges_reset();
        font_close();
        Cmdline_ballistic_gauge = 0;
        Mission_info.flags = 0;
        Lcl_language_german = 0;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player = nullptr;
    }

    void use_res(int res)
    {
        gr_screen.res = res;
        gr_screen.max_w = res == GR_1024 ? 1024 : 640;
        gr_screen.max_h = res == GR_1024 ? 768 : 480;
        // The gauges are set up again for the new size. A test may call this midway: the next draw
        // then uses the other positions even without a new level_init(), as the countermeasure
        // test shows.
        hud_gauges_init();
    }
    static int cls(const char *name)
    {
        const int c = weapon_class_lookup_by_name(name);
        // A non-fatal check, since gtest's fatal ones need a function returning void. An unknown
        // name therefore fails the test but still hands -1 to the caller.
        EXPECT_GE(c, 0) << name;
        return c;
    }
    // Fills the banks: primaries and secondaries by class name ("" for a
    // bank without a class), each secondary with ammo.
    void banks(std::vector<const char *> primaries, std::vector<const char *> secondaries, int ammo = 20)
    {
        // This overwrites ammo, fire stamps, current banks and link flags, so a test has to set
        // its own values for them after this call.
        ship_weapon &sw = sp->weapons;
        sw.num_primary_banks = (int)primaries.size();
        for (size_t i = 0; i < primaries.size(); i++) {
            // A bank without a class still counts in the number of banks. This is how a ship with
            // two secondary banks can have no secondary weapon to show.
            sw.primary_bank_weapons[i] = primaries[i][0] ? cls(primaries[i]) : -1;
            // Primaries start without rounds but with a capacity of 100. Tests of ballistic guns
            // fill in the rounds themselves.
            sw.primary_bank_ammo[i] = 0;
            sw.primary_bank_capacity[i] = 100;
        }
        sw.num_secondary_banks = (int)secondaries.size();
        for (size_t j = 0; j < secondaries.size(); j++) {
            sw.secondary_bank_weapons[j] = secondaries[j][0] ? cls(secondaries[j]) : -1;
            sw.secondary_bank_ammo[j] = ammo;
            // A stamp of 1 is long past on the test clock, so the bank is ready to fire and no
            // reload time appears.
            sw.next_secondary_fire_stamp[j] = 1;
        }
        // The first bank is the current one, and -1 stands for no bank at all.
        sw.current_primary_bank = primaries.empty() ? -1 : 0;
        sw.current_secondary_bank = secondaries.empty() ? -1 : 0;
        // Cleared so that a case in a loop does not inherit linked or dual fire from the case
        // before it.
        sp->flags &= ~(SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE);
    }
    void level_init()
    {
        hud_weapon_gauges_level_init();
        // Anything recorded during the setup is dropped, so a later look at the calls sees only
        // drawing.
        recording_renderer::clear();
    }
    template <typename F>
    void draw(F f)
    {
        // Clearing first means that the recorded calls belong to this one draw. Tests can then ask
        // for exact lists, or for no calls at all.
        recording_renderer::clear();
        f();
    }
    std::vector<drawn_image> images() const
    {
        std::vector<drawn_image> out;
        for (const drawn_bitmap &b : recording_renderer::bitmaps()) {
            // The section's row and height are -1 for a whole image, which keeps it apart from a
            // section that starts at row 0.
            out.push_back({b.bitmap, b.x, b.y, b.section ? b.sy : -1, b.section ? b.h : -1});
        }
        return out;
    }
    // The texts as "text@x,y".
    static std::vector<std::string> placed()
    {
        std::vector<std::string> out;
        for (const drawn_text &t : texts()) {
            out.push_back(t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y));
        }
        return out;
    }
    static const drawn_text *text(const std::string &s) { return recording_renderer::find_text(s); }
    // The first frame of a bundled animation as the gauges loaded it.
    static int first_frame(const char *name)
    {
        int n = 0, fps = 0;
        // The comparisons rely on a repeated load of the same name giving the handle that the
        // gauges already hold.
        return bm_load_animation(name, &n, &fps, 1, CF_TYPE_ANY);
    }
    // A number as the HUD draws it, with the font's narrow one.
    static std::string fixed(const std::string &number)
    {
        // A writable copy is needed because hud_text_fix_ones() changes the text in place.
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%s", number.c_str());
        hud_text_fix_ones(buf);
        return buf;
    }
    static std::string marker()
    {
        // The marker is a glyph of the font and not a letter: the third one, counted from the
        // font's first character. It therefore has to be built from the loaded font.
        return std::string(1, (char)(Current_font->first_ascii + 2));
    }
    static int width(const std::string &s)
    {
        int w = 0;
        gr_get_string_size(&w, nullptr, s.c_str());
        return w;
    }

    TestWorld world;
    ship *sp = nullptr;
    ship_class_info *sip = nullptr;
};

// ---------------------------------------------------------------- variant

TEST_F(WeaponGauges, TheVariantFollowsTheBallisticPrimariesAndFallsBackPerImage)
{
    banks({"Test Laser"}, {"Test Missile"});
    level_init();
    // The normal variant: its images at the normal positions.
    draw(hud_show_weapons_gauge);
    ASSERT_FALSE(images().empty());
    // Images are recorded in drawing order, and the top piece of the display comes first.
    EXPECT_EQ(images()[0].bitmap, first_frame("weapons1"));
    EXPECT_EQ(images()[0].x, 509);

    banks({"Test Laser", "Test Gun"}, {"Test Missile"});
    // The variant is chosen when the gauge is initialised, so the changed banks need this call
    // before the drawing follows them. A full level start is not required.
    hud_init_weapons_gauge();
    // The ballistic variant: its images at the ballistic positions.
    draw(hud_show_weapons_gauge);
    ASSERT_FALSE(images().empty());
    EXPECT_EQ(images()[0].bitmap, first_frame("weapons1_b"));
    EXPECT_EQ(images()[0].x, 485);
    EXPECT_EQ(images()[1].x, 485);
    EXPECT_NE(text("weapons"), nullptr);
    EXPECT_EQ(text("weapons")->x, 487);
    EXPECT_FALSE(world.warnings().contains("Cannot load hud ani")) << world.warnings().joined();
}

// Images fall back one at a time, but the positions change only as a set. With weapons3_b gone,
// the top piece is still weapons1_b, yet it stands at the normal x of 509 instead of the ballistic
// 485.
TEST_F(WeaponGauges, AMissingBallisticImageKeepsTheNormalOneAndItsPositions)
{
    // The file has to go before level_init(), which loads the images.
    fs::remove(world.tree().file("data/hud/weapons3_b.ani"));
    banks({"Test Gun"}, {"Test Missile"});
    level_init();
    // No warning: the normal image stands in.
    EXPECT_FALSE(world.warnings().contains("Cannot load hud ani")) << world.warnings().joined();
    draw(hud_show_weapons_gauge);
    const std::vector<drawn_image> got = images();
    ASSERT_EQ(got.size(), 3u);  // top, secondary header, bottom
    EXPECT_EQ(got[0].bitmap, first_frame("weapons1_b"));
    EXPECT_EQ(got[0].x, 509);
    EXPECT_EQ(got[1].bitmap, first_frame("weapons3"));
    EXPECT_EQ(got[1].x, 497);
    EXPECT_EQ(text("weapons")->x, 518);
}

TEST_F(WeaponGauges, AMissingNormalImageWarnsOnceAndLeavesOnlyItsPieceOut)
{
    fs::remove(world.tree().file("data/hud/weapons1.ani"));
    banks({"Test Laser"}, {"Test Missile"});
    level_init();
    // The second initialisation meets the same missing file again. The count below shows that it
    // does not add a second warning.
    hud_init_weapons_gauge();
    EXPECT_EQ(world.warnings().count("Cannot load hud ani: weapons1\n"), 1);
    draw(hud_show_weapons_gauge);
    const std::vector<drawn_image> got = images();
    // What is left is the secondary header and the bottom piece. The texts are drawn as well,
    // since they do not depend on the top image.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bitmap, first_frame("weapons3"));
    EXPECT_NE(text("Test Laser"), nullptr);
    EXPECT_NE(text("Test Missile"), nullptr);
}

// ---------------------------------------------------------------- weapons display

struct display_case {
    const char *what;
    std::vector<const char *> primaries;
    std::vector<const char *> secondaries;
    bool linked, dual;
    // Expected texts (marker written as "*") and images as "name@x,y".
    std::vector<std::string> texts;
    // Both lists are in drawing order and are compared whole, so an extra, missing or reordered
    // piece fails. An "R" as the x of a text means right-aligned, with the right edge at 525.
    std::vector<std::string> images;
};

TEST_F(WeaponGauges, LinesFollowTheBankContents)
{
    // The expected rows follow from the bank counts. The first primary text is at 285 and each
    // further primary moves everything below it down by 12, so the first secondary is at 297, 309
    // or 321 after one, two or three primaries. A second secondary adds only 9, from 309 to 318.
    // The header and bottom images move by the same steps.
    const display_case cases[] = {
        {"one laser, one missile bank",
         {"Test Laser"},
         {"Test Missile"},
         false,
         false,
         {"weapons@518,274", "*@530,285", "Test Laser@536,285", "*@530,297", "Test Missile@536,297", "20@R,297"},
         {"weapons1@509,273", "weapons3@497,293", "weapons5@497,305"}},
        {"linked laser and gun: both marked, rounds counted (ballistic layout)",
         {"Test Laser", "Test Gun"},
         {"Test Missile", "cLuStEr BoMb"},
         true,
         false,
         {"weapons@487,274", "*@530,285", "Test Laser@536,285", "*@530,297", "Test Gun@536,297", "150@R,297",
          "*@530,309", "Test Missile@536,309", "20@R,309", "Cluster@536,318", "20@R,318"},
         {"weapons1_b@485,273", "weapons2_b@485,293", "weapons3_b@485,305", "weapons4_b@485,317",
          "weapons5_b@485,326"}},
        {"three primaries: the third on weapon6; dual fire marks twice; the name suffix goes",
         {"Test Laser", "Test Laser", "Test Laser"},
         {"Quick Rocket#Alt"},
         false,
         true,
         {"weapons@518,274", "*@530,285", "Test Laser@536,285", "Test Laser@536,297", "Test Laser@536,309",
          "*@530,321", "*@525,321", "Quick Rocket@536,321", "20@R,321"},
         {"weapons1@509,273", "weapons2@497,293", "weapon6@497,305", "weapons3@497,317", "weapons5@497,329"}},
        {"no secondary bank: <none> and the bottom 12 below the header",
         {"Test Laser"},
         {},
         false,
         false,
         {"weapons@518,274", "*@530,285", "Test Laser@536,285", "<none>@536,297"},
         {"weapons1@509,273", "weapons3@497,293", "weapons5@497,305"}},
        {"secondary banks without classes count as none",
         {"Test Laser"},
         {"", ""},
         false,
         false,
         {"weapons@518,274", "*@530,285", "Test Laser@536,285", "<none>@536,297"},
         {"weapons1@509,273", "weapons3@497,293", "weapons5@497,305"}},
    };
    const char *names[] = {"weapons1", "weapons2", "weapons3", "weapons4", "weapons5", "weapon6",
                           "weapons1_b", "weapons2_b", "weapons3_b", "weapons4_b", "weapons5_b"};
    for (const display_case &c : cases) {
        SCOPED_TRACE(c.what);
        banks(c.primaries, c.secondaries);
        for (size_t i = 0; i < c.primaries.size(); i++) {
            // Every primary gets 150 rounds, the lasers too. Only the ballistic gun is expected to
            // show them, so a count beside a laser would fail the case.
            sp->weapons.primary_bank_ammo[i] = 150;
        }
        if (c.linked) {
            sp->flags |= SHIP_PRIMARY_LINKED;
        }
        if (c.dual) {
            sp->flags |= SHIP_SECONDARY_DUAL_FIRE;
        }
        // The level starts anew for each case, because the banks decide which image variant is
        // loaded.
        level_init();
        draw(hud_show_weapons_gauge);
        std::vector<std::string> want;
        for (std::string t : c.texts) {
            const size_t at = t.find('@');
            std::string s = t.substr(0, at);
            if (s == "*") {
                s = marker();
            } else if (s[0] >= '0' && s[0] <= '9') {
                // The gauge draws numbers with the font's narrow one, so expected numbers go
                // through the same conversion. Otherwise "150" would not match.
                s = fixed(s);
            }
            std::string pos = t.substr(at + 1);
            if (pos[0] == 'R') {
                // The left end depends on the font, so it is computed from the measured width: a
                // count 12 pixels wide would start at 525 - 12 = 513.
                pos = std::to_string(525 - width(s)) + pos.substr(1);
            }
            want.push_back(s + "@" + pos);
        }
        EXPECT_EQ(placed(), want);
        std::vector<std::string> got_images;
        for (const drawn_image &im : images()) {
            // An image that matches none of the known names stays "?" and shows up as such in the
            // failure message.
            std::string name = "?";
            for (const char *n : names) {
                if (first_frame(n) == im.bitmap) {
                    name = n;
                }
            }
            got_images.push_back(name + "@" + std::to_string(im.x) + "," + std::to_string(im.y));
        }
        EXPECT_EQ(got_images, c.images);
    }
}

TEST_F(WeaponGauges, TheHighResolutionLayoutPlacesTheSameLines)
{
    use_res(GR_1024);
    banks({"Test Laser"}, {"Test Missile"});
    // Set after banks(), which would reset it. The remaining 1800 ms round to the "2" expected in
    // the reload column at 998.
    sp->weapons.next_secondary_fire_stamp[0] = timestamp(1800);
    level_init();
    draw(hud_show_weapons_gauge);
    const std::string m = marker();
    // From left to right the columns are the ammo count ending at 908, the marker at 913, the name
    // at 919 and the reload time at 998. The list is in drawing order instead, which puts the
    // reload time before the count.
    EXPECT_EQ(placed(), (std::vector<std::string>{"weapons@901,527", m + "@913,537", "Test Laser@919,537",
                                                  m + "@913,549", "Test Missile@919,549", "2@998,549",
                                                  "20@" + std::to_string(908 - width("20")) + ",549"}));
    const std::vector<drawn_image> got = images();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].x, 892);
    EXPECT_EQ(got[0].y, 525);
    EXPECT_EQ(got[1].x, 880);
    EXPECT_EQ(got[1].y, 545);
}

TEST_F(WeaponGauges, AnIconReplacesTheNameAndObserversSeeNothing)
{
    banks({"Icon Laser"}, {"Test Missile"});
    level_init();
    // The icon's bitmap is read from the weapon class after this page-in. The check that follows
    // stops the test if there is none, since a search for -1 would prove nothing.
    hud_targeting_page_in();
    const int icon = Weapon_classes[cls("Icon Laser")].hud_image;
    ASSERT_GE(icon, 0);
    draw(hud_show_weapons_gauge);
    EXPECT_EQ(text("Icon Laser"), nullptr);
    bool found = false;
    for (const drawn_image &im : images()) {
        // The icon takes the very place of the name it replaces, the first primary line at
        // 536,285.
        found = found || (im.bitmap == icon && im.x == 536 && im.y == 285);
    }
    EXPECT_TRUE(found);

    player_obj->type = OBJ_OBSERVER;
    draw(hud_show_weapons_gauge);
    EXPECT_TRUE(recording_renderer::calls().empty());
    // The object is made a ship again before the fixture is torn down.
    player_obj->type = OBJ_SHIP;
}

// The cases fit one rule: the time is rounded to the nearest second and appears from 500 ms on,
// but for a fire wait of 0.5 s it must also exceed that wait. So 499 ms shows nothing and 1500 ms
// shows "2" for Test Missile, while the cluster weapon shows nothing at 500 ms and "1" at 501. A
// bank without ammo shows no time.
TEST_F(WeaponGauges, ReloadTimeShowsForTheCurrentBankByTheFireWaitRule)
{
    struct reload_case {
        const char *secondary;
        int remaining_ms;
        int ammo;
        const char *shown;  // null: none
    } cases[] = {
        {"Test Missile", 400, 20, nullptr},   {"Test Missile", 499, 20, nullptr},
        {"Test Missile", 500, 20, "1"},       {"Test Missile", 1499, 20, "1"},
        {"Test Missile", 1500, 20, "2"},      {"Test Missile", 1500, 0, nullptr},
        {"cLuStEr BoMb", 500, 20, nullptr},   {"cLuStEr BoMb", 501, 20, "1"},
        {"Quick Rocket#Alt", 2600, 5, "3"},
    };
    for (const reload_case &c : cases) {
        SCOPED_TRACE(std::string(c.secondary) + " " + std::to_string(c.remaining_ms));
        banks({"Test Laser"}, {c.secondary, "Test Missile"}, c.ammo);
        level_init();
        // The stamps are set last, because banks() marks every secondary bank as ready.
        sp->weapons.next_secondary_fire_stamp[0] = timestamp(c.remaining_ms);
        // The other bank is reloading too but is not current.
        sp->weapons.next_secondary_fire_stamp[1] = timestamp(5000);
        draw(hud_show_weapons_gauge);
        std::vector<std::string> at_reload_x;
        for (const drawn_text &t : texts()) {
            // Reload times have a column of their own at x 615 in the low resolution, so the x
            // alone picks them out.
            if (t.x == 615) {
                at_reload_x.push_back(t.text + "@" + std::to_string(t.y));
            }
        }
        if (c.shown) {
            // With one primary the current secondary is on row 297. The comparison takes the whole
            // column, so a time drawn for the second bank would fail it as an extra entry.
            EXPECT_EQ(at_reload_x, (std::vector<std::string>{fixed(c.shown) + "@297"}));
        } else {
            EXPECT_TRUE(at_reload_x.empty());
        }
    }
}

// ---------------------------------------------------------------- line flashes

TEST_F(WeaponGauges, ALineFlashesFor1400MsTogglingEvery200)
{
    level_init();
    EXPECT_EQ(hud_weapon_line_flash_state(2), -1);
    hud_start_weapon_flash(2);
    std::vector<int> states;
    // The state is read before the clock moves, so the samples are at 0, 100, up to 1500 ms. The
    // state changes at 200, 400 and so on. The sample at 1300 still reads 0, and the one at 1400
    // is the first to read -1.
    for (int t = 0; t < 1600; t += 100) {
        states.push_back(hud_weapon_line_flash_state(2));
        timestamp_advance(0.1f);
    }
    EXPECT_EQ(states, (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, -1, -1}));
    // Other lines are untouched; lines outside 0-6 are ignored.
    EXPECT_EQ(hud_weapon_line_flash_state(1), -1);
    // There are seven lines, so 7 is the first index past the end and -1 lies before the start.
    hud_start_weapon_flash(7);
    hud_start_weapon_flash(-1);
    EXPECT_EQ(hud_weapon_line_flash_state(7), -1);

    // A flash that runs is only lengthened: its phase goes on.
    hud_start_weapon_flash(0);
    timestamp_advance(0.25f);
    EXPECT_EQ(hud_weapon_line_flash_state(0), 1);
    hud_start_weapon_flash(0);
    // A flash started afresh would read 0 here. The second start came 250 ms into the first, so
    // the flash now ends at 250 + 1400 = 1650 ms.
    EXPECT_EQ(hud_weapon_line_flash_state(0), 1);
    timestamp_advance(1.3f);
    // This is 1550 ms after the first start, past the original end at 1400 but before the new one
    // at 1650.
    EXPECT_NE(hud_weapon_line_flash_state(0), -1);
    // A level start stops every flash.
    level_init();
    EXPECT_EQ(hud_weapon_line_flash_state(0), -1);
}

TEST_F(WeaponGauges, AFlashingLineIsDimThenBright)
{
    banks({"Test Laser"}, {"Test Missile"});
    level_init();
    draw(hud_show_weapons_gauge);
    // The alpha is copied at once, because the text found belongs to a recording that the next
    // draw clears.
    const int normal = text("Test Missile")->alpha;
    hud_start_weapon_flash(1);  // the first secondary line
    draw(hud_show_weapons_gauge);
    const int dim = text("Test Missile")->alpha;
    EXPECT_EQ(text("Test Laser")->alpha, normal);
    // After 200 ms the flash enters its second state, the bright one.
    timestamp_advance(0.2f);
    draw(hud_show_weapons_gauge);
    const int bright = text("Test Missile")->alpha;
    EXPECT_LT(dim, normal);
    EXPECT_GT(bright, normal);
}

TEST_F(WeaponGauges, TheGaugeFlashPhaseNamesTheBrightLine)
{
    banks({"Test Laser", "Test Laser"}, {"Test Missile"});
    level_init();
    // Both lasers have the same name, so the row tells them apart. -1 means that no such text was
    // drawn.
    auto alpha_at = [](int y) {
        for (const drawn_text &t : texts()) {
            if (t.text == "Test Laser" && t.y == y) {
                return t.alpha;
            }
        }
        return -1;
    };
    draw(hud_show_weapons_gauge);
    const int normal = alpha_at(285);
    ASSERT_EQ(alpha_at(297), normal);
    hud_gauge_flash_start(HUD_GAUGE_WEAPONS);
    // The test accepts either starting phase and derives its expectations from it. The clock
    // stands still until the draw, so the gauge sees the same phase.
    const int phase = hud_gauge_flash_state(HUD_GAUGE_WEAPONS);
    ASSERT_TRUE(phase == 0 || phase == 1);
    draw(hud_show_weapons_gauge);
    // Phase 0 names the first line at 285 and phase 1 the second at 297. The named line is bright
    // in both phases.
    const int named = alpha_at(phase ? 297 : 285);
    const int other = alpha_at(phase ? 285 : 297);
    EXPECT_GT(named, normal);
    // The other lines follow the gauge's flash: bright in phase 1, dim in 0.
    if (phase) {
        EXPECT_EQ(other, named);
    } else {
        EXPECT_LT(other, normal);
    }
}

// ---------------------------------------------------------------- energy bars

TEST_F(WeaponGauges, WeaponEnergyBarAndPercentageByFraction)
{
    // The bar has 60 rows and the empty part is rounded to the nearest row: at 0.31 it is 60 -
    // 18.6 = 41.4, so 41, and at 0.09 it is 54.6, so 55. The percentage appears at 30% and below,
    // and turns red below 10%, with 10% itself still in the normal colour.
    struct energy_case {
        float fraction;
        const char *text;  // null: none
        bool red;
        int empty_rows;
    } cases[] = {
        {1.0f, nullptr, false, 0},  {0.5f, nullptr, false, 30}, {0.31f, nullptr, false, 41},
        {0.3f, "30%", false, 42},   {0.1f, "10%", false, 54},   {0.09f, "9%", true, 55},
        {0.0f, "0%", true, 60},
    };
    banks({"Test Laser"}, {"Test Missile"});
    level_init();
    // One animation serves both bars. Frames 0 and 1 are the afterburner's empty and filled
    // images, frames 2 and 3 those of the weapon energy.
    const int frame0 = first_frame("energy2");
    for (const energy_case &c : cases) {
        SCOPED_TRACE(c.fraction);
        sp->weapon_energy = sip->max_weapon_energy * c.fraction;
        draw(hud_show_weapon_energy_gauge);
        if (c.text) {
            ASSERT_EQ(placed(), (std::vector<std::string>{std::string(c.text) + "@439,318"}));
            const drawn_text &t = texts()[0];
            const bool red = t.r == 200 && t.g == 0 && t.b == 0;
            EXPECT_EQ(red, c.red);
        } else {
            EXPECT_TRUE(texts().empty());
        }
        std::vector<drawn_image> want;
        // A part without rows is not drawn, so a full or an empty bar is one section and not two.
        if (c.empty_rows > 0) {
            want.push_back({frame0 + 2, 416, 265, 0, c.empty_rows});
        }
        if (c.empty_rows < 60) {
            // The filled section begins in the image at the row where the empty one stops, and is
            // moved down by as much on the screen. The two parts therefore join without a gap: at
            // half energy they are rows 0-29 and 30-59.
            want.push_back({frame0 + 3, 416, 265 + c.empty_rows, c.empty_rows, 60 - c.empty_rows});
        }
        const std::vector<drawn_image> got = images();
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].bitmap, want[i].bitmap) << i;
            EXPECT_EQ(got[i].x, want[i].x) << i;
            EXPECT_EQ(got[i].y, want[i].y) << i;
            EXPECT_EQ(got[i].sy, want[i].sy) << i;
            EXPECT_EQ(got[i].h, want[i].h) << i;
        }
    }

    // No primary bank, or no weapon energy: no gauge.
    banks({}, {"Test Missile"});
    draw(hud_show_weapon_energy_gauge);
    EXPECT_TRUE(recording_renderer::calls().empty());
    banks({"Test Laser"}, {"Test Missile"});
    // With no capacity there is no fraction to show, so the gauge must draw nothing at all.
    sip->max_weapon_energy = 0.0f;
    draw(hud_show_weapon_energy_gauge);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(WeaponGauges, TheEnergyBarBrightensWhileAPrimaryLineFlashesBright)
{
    banks({"Test Laser", "Test Laser"}, {"Test Missile"});
    sp->weapon_energy = sip->max_weapon_energy * 0.5f;
    level_init();
    draw(hud_show_weapon_energy_gauge);
    // Half energy gives both parts of the bar, which makes entry 1 the filled one throughout this
    // test.
    ASSERT_EQ(section_alphas().size(), 2u);
    const int normal = section_alphas()[1];
    // A secondary line's flash leaves the bar alone.
    hud_start_weapon_flash(2);
    timestamp_advance(0.2f);
    draw(hud_show_weapon_energy_gauge);
    EXPECT_EQ(section_alphas()[1], normal);
    // The second primary line: dim first (the bar stays), then bright.
    hud_start_weapon_flash(1);
    draw(hud_show_weapon_energy_gauge);
    EXPECT_EQ(section_alphas()[1], normal);
    timestamp_advance(0.2f);
    draw(hud_show_weapon_energy_gauge);
    EXPECT_GT(section_alphas()[1], normal);
}

TEST_F(WeaponGauges, TheBallisticFormShowsEnergyAndOneAmmunitionBarPerGun)
{
    // The ballistic form is set up by both the command line switch and the ship class flag.
    Cmdline_ballistic_gauge = 1;
    sip->flags |= SCF_BALLISTIC_PRIMARIES;
    banks({"Test Laser", "Heavy Slugthrower Cannon", "Test Gun"}, {"Test Missile"});
    sp->weapons.current_primary_bank = 2;
    // Test Gun: 200 rounds fill a bank of 100 at 0.5 each; 50 left is a
    // quarter of the bar's 56 pixels.
    sp->weapons.primary_bank_ammo[1] = 100;
    // The cannon's cargo size is 1, so its 100 rounds fill the bank and its bar is full.
    sp->weapons.primary_bank_ammo[2] = 50;
    sp->weapon_energy = sip->max_weapon_energy * 0.5f;
    level_init();
    draw(hud_show_weapon_energy_gauge);

    // "Energy" and the two guns make three texts. The laser has no ammunition bar of its own.
    ASSERT_EQ(texts().size(), 3u);
    EXPECT_EQ(texts()[0].text, "Energy");
    EXPECT_EQ(texts()[0].x, 426);
    EXPECT_EQ(texts()[0].y, 265);
    // The long name is fitted to 55 pixels at 640 x 480.
    EXPECT_NE(texts()[1].text, "Heavy Slugthrower Cannon");
    int w = 0;
    gr_get_string_size(&w, nullptr, texts()[1].text.c_str());
    EXPECT_LE(w, 55);
    EXPECT_EQ(texts()[1].y, 287);
    EXPECT_EQ(texts()[2].text, "Test Gun");
    // Each gun takes 22 rows, so this name is at 287 + 22 = 309 and its bar lies as far below the
    // cannon's.
    EXPECT_EQ(texts()[2].y, 309);
    // The selected gun is bright, the other normal; "Energy" is normal
    // since the current gun uses none.
    EXPECT_GT(texts()[2].alpha, texts()[1].alpha);
    EXPECT_EQ(texts()[0].alpha, texts()[1].alpha);

    // Lines: per row, its left end and length.
    std::vector<std::string> rows;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_line") {
            // Both end pixels of a line are drawn, hence the 1 added to the length: a line from
            // 426 to 485 is 60 pixels long.
            rows.push_back(std::to_string((int)c.args[1]) + ":" + std::to_string((int)c.args[0]) + "+" +
                           std::to_string((int)c.args[2] - (int)c.args[0] + 1));
        }
    }
    auto has = [&](int y, int x, int len) {
        return std::find(rows.begin(), rows.end(),
                         std::to_string(y) + ":" + std::to_string(x) + "+" + std::to_string(len)) != rows.end();
    };
    // The frame and the fill are separate lines on the same row, so each row must hold one of 60
    // pixels and one of 30. Row 285, just below, shows that the bar is ten rows high.
    for (int y = 275; y < 285; y++) {
        EXPECT_TRUE(has(y, 426, 60)) << y;  // the dim frame
        EXPECT_TRUE(has(y, 426, 30)) << y;  // half the energy
    }
    EXPECT_FALSE(has(285, 426, 60));
    for (int y = 299; y < 305; y++) {
        EXPECT_TRUE(has(y, 428, 56)) << y;  // the big gun: full
        EXPECT_TRUE(has(y + 22, 428, 14)) << y;  // Test Gun: a quarter
    }
    EXPECT_FALSE(has(305, 428, 56));
}

TEST_F(WeaponGauges, AfterburnerBarByFuel)
{
    sip->flags |= SCF_AFTERBURNER;
    sip->afterburner_fuel = 200.0f;
    level_init();
    const int frame0 = first_frame("energy2");
    struct fuel_case {
        float fuel;
        int empty;
    } cases[] = {{200.0f, 0}, {300.0f, 0}, {100.0f, 30}, {1.0f, 60}, {0.0f, 60}};
    // Fuel above the class's 200 counts as full. One unit of 200 is only 0.3 of a row, which
    // rounds to none, so the bar looks the same as with no fuel.
    for (const fuel_case &c : cases) {
        SCOPED_TRACE(c.fuel);
        sp->afterburner_fuel = c.fuel;
        draw(hud_show_afterburner_gauge);
        std::vector<drawn_image> got = images();
        const size_t n = (c.empty > 0 ? 1u : 0u) + (c.empty < 60 ? 1u : 0u);
        ASSERT_EQ(got.size(), n);
        if (c.empty > 0) {
            EXPECT_EQ(got[0].bitmap, frame0);
            EXPECT_EQ(got[0].h, c.empty);
            EXPECT_EQ(got[0].x, 171);
            EXPECT_EQ(got[0].y, 265);
        }
        if (c.empty < 60) {
            // The filled part is drawn last, and at full fuel it is the only one. Taking the last
            // image covers both cases.
            EXPECT_EQ(got.back().bitmap, frame0 + 1);
            EXPECT_EQ(got.back().y, 265 + c.empty);
            EXPECT_EQ(got.back().sy, c.empty);
        }
    }
    // No afterburner, or one without fuel: nothing.
    sip->afterburner_fuel = 0.0f;
    draw(hud_show_afterburner_gauge);
    EXPECT_TRUE(recording_renderer::calls().empty());
    // The fuel is put back so that the missing afterburner flag alone accounts for the empty
    // result.
    sip->afterburner_fuel = 200.0f;
    sip->flags &= ~SCF_AFTERBURNER;
    draw(hud_show_afterburner_gauge);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

// ---------------------------------------------------------------- countermeasures, auto icons

TEST_F(WeaponGauges, CountermeasuresShowTheirCountInTwoDigits)
{
    sip->countermeasure_type = cls("Test Flare");
    sip->countermeasure_count = 20;
    // The gauge shows what the ship has left, not the 20 of its class, and pads a single digit
    // with a zero.
    sp->cmeasure_count = 7;
    level_init();
    draw(hud_show_countermeasure_gauge);
    EXPECT_EQ(placed(), (std::vector<std::string>{"cm.@533,347", "07@506,347"}));
    ASSERT_EQ(images().size(), 1u);
    EXPECT_EQ(images()[0].bitmap, first_frame("countermeasure1"));
    EXPECT_EQ(images()[0].x, 497);

    use_res(GR_1024);
    draw(hud_show_countermeasure_gauge);
    EXPECT_EQ(placed(), (std::vector<std::string>{"cm.@916,606", "07@889,606"}));

    // Without a countermeasure type nothing is drawn, although the ship still has 7 left.
    sip->countermeasure_type = -1;
    draw(hud_show_countermeasure_gauge);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(WeaponGauges, AutoIconsLightWithTheirFlagsAndDimTheirTextsInANebula)
{
    for (int nebula : {0, 1}) {
        SCOPED_TRACE(nebula);
        Mission_info.flags = nebula ? MISSION_FLAG_FULLNEB : 0;
        // The mission flag is set first, because the level start fixes the text alpha that is
        // checked next.
        level_init();
        EXPECT_EQ(Hud_toggle_text_alpha, nebula ? 127 : 160);
        const int frame0 = first_frame("toggle1");

        Player->flags = PLAYER_FLAG_AUTO_TARGET;
        draw(hud_show_auto_icons);
        EXPECT_EQ(placed(), (std::vector<std::string>{"auto@590,382", "target@584,390", "auto@590,406",
                                                      "speed@587,414"}));
        const std::vector<drawn_image> got = images();
        ASSERT_EQ(got.size(), 2u);
        // The four frames go in pairs, unlit and lit: 0 and 1 for the target icon, 2 and 3 for the
        // speed icon. With only auto target on, frames 1 and 2 are drawn.
        EXPECT_EQ(got[0].bitmap, frame0 + 1);
        EXPECT_EQ(got[0].x, 577);
        EXPECT_EQ(got[0].y, 380);
        EXPECT_EQ(got[1].bitmap, frame0 + 2);
        EXPECT_EQ(got[1].y, 404);
        // Lit: black at the toggle alpha; unlit: the gauge colour.
        for (int i : {0, 1}) {
            EXPECT_EQ(texts()[i].r + texts()[i].g + texts()[i].b, 0);
            EXPECT_EQ(texts()[i].alpha, nebula ? 127 : 160);
        }
        // Texts 0 and 1 belong to the target icon, 2 and 3 to the speed icon. The speed icon is
        // unlit here, so its text has the gauge's colour and not black.
        EXPECT_GT(texts()[2].g, 0);

        Player->flags = PLAYER_FLAG_AUTO_MATCH;
        draw(hud_show_auto_icons);
        ASSERT_EQ(images().size(), 2u);
        EXPECT_EQ(images()[0].bitmap, frame0);
        // The flags were replaced and not added to, so the lit and unlit icons have changed
        // places.
        EXPECT_EQ(images()[1].bitmap, frame0 + 3);
        EXPECT_EQ(texts()[3].alpha, nebula ? 127 : 160);
    }

    // Primitive sensors: no icons.
    sp->flags2 |= SHIP2_PRIMITIVE_SENSORS;
    // The player flag for auto match is still set, so it is the ship's primitive sensors that
    // suppress both icons.
    draw(hud_show_auto_icons);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

}  // namespace
