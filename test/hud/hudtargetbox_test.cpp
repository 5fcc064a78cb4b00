// The target monitor's shared services: the flash records over the game
// clock, subsystem-name shortening per language, turret names and object
// strength fractions.

#include "hud/hudtargetbox.h"

#include "graphics/2d.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs the services on a hand-set clock with no world or renderer set up. The monitor is
// initialised before and after each test, so no running flash record passes from one test to
// another.
class TargetMonitorServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        timestamp_set_ticker(100000);
        target_monitor_init();
        // The colours below are the normal contrast's, as a level outside a
        // nebula starts the HUD; a nebula flight before leaves it high.
        Hud_contrast = 0;
        // The name test switches the language through these two globals; TearDown puts them back.
        saved_german_ = Lcl_language_german;
        saved_french_ = Lcl_language_french;
    }
    void TearDown() override
    {
        Lcl_language_german = saved_german_;
        Lcl_language_french = saved_french_;
        target_monitor_init();
    }
    static void advance_ms(int ms) { timestamp_set_ticker(timestamp_now() + ms); }

    int saved_german_ = 0;
    int saved_french_ = 0;
};

TEST_F(TargetMonitorServices, FlashRecordBlinksUntilItsEndAndSetsTheColour)
{
    // A fresh record has ended.
    EXPECT_TRUE(target_monitor_flash_expired(0));
    EXPECT_EQ(target_monitor_flash_color(0, 0), 0);

    // Record 2 runs for 1000 ms and is sampled every 100 ms. With a toggle every 200 ms each phase
    // is seen twice, giving the pairs 1 1 0 0 and so on.
    target_monitor_flash_start(2, 1000);
    EXPECT_FALSE(target_monitor_flash_expired(2));
    // Slow records toggle every 200 ms: the first call flips to bright.
    std::vector<int> phases;
    for (int t = 0; t < 1000; t += 100) {
        phases.push_back(target_monitor_flash_color(2, 0));
        EXPECT_EQ(target_monitor_flash_is_bright(2), phases.back());
        // Bright and dim differ only in the alpha checked here, 220 against 80; both differ from
        // the 120 expected once the record has ended.
        EXPECT_EQ(gr_screen.current_color.alpha, phases.back() ? 220 : 80) << "at " << t;
        advance_ms(100);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1}));
    // The loop leaves the clock exactly 1000 ms after the start. One more millisecond puts it
    // clearly past the end, so the test does not depend on how the boundary itself is treated.
    advance_ms(1);
    EXPECT_TRUE(target_monitor_flash_expired(2));
    EXPECT_EQ(target_monitor_flash_color(2, 0), 0);
    // The ended record leaves the monitor's normal colour current.
    EXPECT_EQ(gr_screen.current_color.alpha, 120);

    // Fast records toggle every 100 ms; other records are untouched.
    target_monitor_init();
    // 13 is the last valid record. The second argument of 1 in the calls below selects the fast
    // toggle, so samples 100 ms apart alternate.
    target_monitor_flash_start(13, 500);
    phases.clear();
    for (int t = 0; t < 400; t += 100) {
        phases.push_back(target_monitor_flash_color(13, 1));
        advance_ms(100);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_TRUE(target_monitor_flash_expired(12));

    // Stopping ends it at once; records outside 0..13 are refused.
    target_monitor_flash_stop(13);
    // Only 400 of the 500 ms have passed, so it is the stop that ended the record, not the clock.
    EXPECT_TRUE(target_monitor_flash_expired(13));
    target_monitor_flash_start(14, 1000);
    target_monitor_flash_start(-1, 1000);
    EXPECT_TRUE(target_monitor_flash_expired(14));
    EXPECT_EQ(target_monitor_flash_color(14, 0), 0);
    EXPECT_EQ(target_monitor_flash_is_bright(-1), 0);
}

TEST_F(TargetMonitorServices, NewTargetEndsOnlyTheMonitorLines)
{
    for (int i = 0; i < TBOX_FLASH_COUNT; i++) {
        // The clock stands still in this test, so no record can run out by itself.
        target_monitor_flash_start(i, 5000);
        // The first colour call flips a record to bright, which makes it visible below whether its
        // phase was cleared as well.
        target_monitor_flash_color(i, 0);
    }
    target_monitor_new_target_flashes();
    for (int i = 0; i < TBOX_FLASH_COUNT; i++) {
        // Records 0 to 5 belong to the current target and end with it; those from 6 up keep both
        // their time and their phase.
        EXPECT_EQ(target_monitor_flash_expired(i), i <= 5 ? 1 : 0) << i;
        EXPECT_EQ(target_monitor_flash_is_bright(i), i <= 5 ? 0 : 1) << i;
    }
}

TEST_F(TargetMonitorServices, SubsystemNamesAreReplacedWholePerLanguage)
{
    struct name_case {
        int language;  // 0 English, 1 German, 2 French
        const char *in;
        const char *out;
    };
    // A match replaces the whole name, not just the matching part: "main engine" becomes
    // "Antrieb". The literal for "Bridge" is split because a hex escape takes in every hex digit
    // that follows, and the c of "cke" would be one.
    const name_case cases[] = {
        {0, "communication tower", "comm"},
        {0, "navigation", "nav"},
        {0, "NAVIGATION", "NAVIGATION"},  // containment is case-sensitive
        {0, "gas collector", "collector"},
        {0, "engine01", "engine01"},
        {1, "Engine", "Antrieb"},
        {1, "main engine", "Antrieb"},
        {1, "WEAPONS", "Waffen"},
        {1, "weapons 2", "weapons 2"},  // "equals" rules need the whole name
        {1, "fighterbay", "J\x84gerhangar"},
        {1, "laser turret", "Gesch\x81tzturm"},
        {1, "Bridge", "Br\x81"
                      "cke"},
        {1, "communication", "Komm"},
        {1, "Gas Collector", "Sammler"},
        {1, "RadarDish01", "Radarantenne"},
        {2, "communication", "comm"},
        {2, "Sensors", "detecteurs"},
        {2, "navigation", "nav"},
        {2, "missile launcher", "lanceur de missiles"},
        {2, "fighterbay", "baie de chasse"},
        {2, "turret03", "tourelle"},
        {2, "Reactor", "Reactor"},
    };
    for (const name_case &c : cases) {
        // Both flags are set for every case, so English is the state with neither on.
        Lcl_language_german = c.language == 1;
        Lcl_language_french = c.language == 2;
        // The name is rewritten in place and can grow, as "missile launcher" does in French, so
        // the buffer has the full name size and not that of the input.
        char buf[TBOX_SUBSYS_NAME_SIZE];
        std::snprintf(buf, sizeof(buf), "%s", c.in);
        EXPECT_EQ(target_monitor_shorten_subsys_name(buf), buf);
        EXPECT_STREQ(buf, c.out) << "language " << c.language << " name " << c.in;
    }
    // Null comes back as null, so callers may pass a missing name.
    EXPECT_EQ(target_monitor_shorten_subsys_name(nullptr), nullptr);
}

TEST_F(TargetMonitorServices, PercentagesNeverShowZeroWhileAnythingIsLeft)
{
    struct pct_case {
        float fraction;
        int pct;
    };
    // Values are rounded, 99.6 to 100 and 99.4 to 99, but 0.4 is lifted to 1 because some hull is
    // left. Negative strength counts as none.
    const pct_case hull[] = {{1.0f, 100}, {0.996f, 100}, {0.994f, 99}, {0.004f, 1}, {0.0f, 0}, {-0.5f, 0}};
    for (const pct_case &c : hull) {
        EXPECT_EQ(target_monitor_hull_pct(c.fraction), c.pct) << c.fraction;
    }
    EXPECT_EQ(target_monitor_subsys_pct(50.0f, 100.0f), 50);
    EXPECT_EQ(target_monitor_subsys_pct(0.1f, 100.0f), 1);
    EXPECT_EQ(target_monitor_subsys_pct(0.0f, 100.0f), 0);
    // A maximum of zero gives 0 instead of a division by zero.
    EXPECT_EQ(target_monitor_subsys_pct(5.0f, 0.0f), 0);
}

TEST_F(TargetMonitorServices, IntegrityWordsAndTrendSuffixes)
{
    EXPECT_EQ(target_monitor_integrity_status(1.0f, 1), 0);
    EXPECT_EQ(target_monitor_integrity_status(0.91f, 0), 1);
    // The limits belong to the lower band: exactly 0.9 is already status 2, and exactly 0.2 is
    // already status 3.
    EXPECT_EQ(target_monitor_integrity_status(0.9f, 0), 2);
    EXPECT_EQ(target_monitor_integrity_status(0.21f, 0), 2);
    EXPECT_EQ(target_monitor_integrity_status(0.2f, 0), 3);

    struct text_case {
        float value;
        int trend;
        const char *distance;
        const char *speed;
    };
    // Trend 0 appends a plus, 1 a minus and 2 nothing. The number is rounded first, so 250.6 reads
    // 251.
    const text_case cases[] = {
        {250.4f, 0, "d: 250+", "s: 250+"},
        {250.6f, 1, "d: 251-", "s: 251-"},
        {12.0f, 2, "d: 12", "s: 12"},
        {1.0f, 0, "d: 1+", "s: 1"},  // speeds up to 1.0 carry no trend
        {0.0f, 1, "d: 0-", "s: 0"},
    };
    for (const text_case &c : cases) {
        char buf[64];
        target_monitor_distance_text(c.value, c.trend, buf, sizeof(buf));
        EXPECT_STREQ(buf, c.distance);
        target_monitor_speed_text(c.value, c.trend, buf, sizeof(buf));
        EXPECT_STREQ(buf, c.speed);
    }
}

// Replaces the first six weapon classes with minimal ones, so the names depend only on the subtype
// and flags set here and not on a loaded table.
class TurretNames : public TargetMonitorServices {
protected:
    void SetUp() override
    {
        TargetMonitorServices::SetUp();
        saved_count_ = Num_weapon_types;
        for (int i = 0; i < 6; i++) {
            saved_[i] = Weapon_classes[i];
            Weapon_classes[i] = weapon_class_info();
        }
        Num_weapon_types = 6;
        Weapon_classes[LASER].subtype = WP_LASER;
        // Beam and flak weapons share the laser subtype and differ only by flag, so their rules
        // must be tried before the plain laser rule.
        Weapon_classes[BEAM].subtype = WP_LASER;
        Weapon_classes[BEAM].flags = WCF_BEAM;
        Weapon_classes[FLAK].subtype = WP_LASER;
        Weapon_classes[FLAK].flags = WCF_FLAK;
        Weapon_classes[MISSILE].subtype = WP_MISSILE;
        Weapon_classes[GUN].subtype = WP_LASER;
        Weapon_classes[GUN].flags2 = WCF2_BALLISTIC;
        Weapon_classes[ODD].subtype = 2;
    }
    void TearDown() override
    {
        // The classes go back before the base fixture's own cleanup, the reverse of the order in
        // SetUp.
        for (int i = 0; i < 6; i++) {
            Weapon_classes[i] = saved_[i];
        }
        Num_weapon_types = saved_count_;
        TargetMonitorServices::TearDown();
    }
    // The values are both the indices into Weapon_classes and the bank entries in the cases below,
    // so they must stay within the six saved slots.
    enum { LASER, BEAM, FLAK, MISSILE, GUN, ODD };
    weapon_class_info saved_[6];
    int saved_count_ = 0;
};

TEST_F(TurretNames, TheFirstRuleThatHoldsNamesTheTurret)
{
    struct turret_case {
        std::vector<int> primaries;
        std::vector<int> secondaries;
        const char *name;
    };
    // The cases fix the order of the rules. Flak wins over a missile in the secondary bank, and a
    // missile wins over a laser. "Laser turret" needs every primary to be a plain laser, so one
    // ballistic gun beside a laser gives "Turret".
    const turret_case cases[] = {
        {{}, {}, "Unused"},
        {{LASER}, {}, "Laser turret"},
        {{LASER, BEAM}, {}, "Beam turret"},
        {{FLAK}, {MISSILE}, "Flak turret"},
        {{LASER}, {MISSILE}, "Missile lnchr"},
        {{ODD}, {}, "Turret"},
        {{LASER, GUN}, {}, "Turret"},
        {{-1}, {}, "Turret"},  // an empty bank holds no laser
    };
    for (const turret_case &c : cases) {
        ship_weapon sw = {};
        sw.num_primary_banks = (int)c.primaries.size();
        sw.num_secondary_banks = (int)c.secondaries.size();
        for (size_t i = 0; i < c.primaries.size(); i++) {
            sw.primary_bank_weapons[i] = c.primaries[i];
        }
        for (size_t i = 0; i < c.secondaries.size(); i++) {
            sw.secondary_bank_weapons[i] = c.secondaries[i];
        }
        char buf[32];
        target_monitor_turret_name(&sw, buf, sizeof(buf));
        EXPECT_STREQ(buf, c.name);
    }
    // A bank count beyond the arrays is held to them; the name is cut to
    // the buffer.
    ship_weapon sw = {};
    // The zeroed banks all hold class 0, which is LASER here, so the held-down count still yields
    // "Laser turret". Eight bytes leave room for seven characters and the terminator.
    sw.num_primary_banks = 1000;
    char buf[8];
    target_monitor_turret_name(&sw, buf, sizeof(buf));
    EXPECT_STREQ(buf, "Laser t");
}

}  // namespace
