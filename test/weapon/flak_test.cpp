// Flak shells in the headless test world: detonation ranges and aim errors
// over many seeded draws by weapons strength, the burst in flight, the
// muzzle-flash count and the console commands.

#include "weapon_flight_world.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "debugconsole/console.h"
#include "particle/particle.h"
#include "ship/ship.h"
#include "weapon/flak.h"
#include "weapon/muzzleflash.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace flighttest {
namespace {

class FlakTest : public FlightWorld {
protected:
    void SetUp() override
    {
        FlightWorld::SetUp();
        Flak_range_error = 65.0f;
        Flak_aim_error = 60.0f;
        Flak_muzzle_flash_radius = 15.0f;
        Flak_muzzle_flash_counter = 0;
    }
    void TearDown() override
    {
        Flak_range_error = 65.0f;
        Flak_aim_error = 60.0f;
        Flak_muzzle_flash_radius = 15.0f;
        Flak_muzzle_flash_counter = 0;
        FlightWorld::TearDown();
    }
    int shell(const vec3d &pos = {0.0f, 0.0f, 0.0f}) { return fire("Flak Shell", pos); }
    const flak_info &record(int objnum) { return Flak[wp(objnum).flak_index]; }
};

struct strength_case {
    float strength;
    float error;  // the largest error at that strength
};

const strength_case Strengths[] = {
    {1.0f, 65.0f},
    {0.5f, 65.0f + 65.0f * 0.65f * 0.5f},
    {0.0f, 107.25f},  // weapons destroyed: 1.65 times the error
};

TEST_F(FlakTest, PickedRangeStaysWithinTheErrorGrownByDamage)
{
    srand(5);
    const vec3d target = {0.0f, 0.0f, 400.0f};
    for (const strength_case &c : Strengths) {
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < 400; i++) {
            const int s = shell({0.0f, 0.0f, 0.0f});
            const vec3d elsewhere = {0.0f, 50.0f, 0.0f};
            flak_pick_range(o(s), &elsewhere, &target, c.strength);
            const float range = flak_get_range(o(s));
            EXPECT_GE(range, 400.0f - c.error - 0.01f) << c.strength;
            EXPECT_LE(range, 400.0f + c.error + 0.01f) << c.strength;
            // Measured from the shell, not from the firing position given.
            EXPECT_EQ(record(s).start_pos.y, 0.0f);
            low = std::min(low, range);
            high = std::max(high, range);
            obj_delete(s);
        }
        // The draws reach out to nearly the whole error both ways.
        EXPECT_LT(low, 400.0f - 0.9f * c.error) << c.strength;
        EXPECT_GT(high, 400.0f + 0.9f * c.error) << c.strength;
    }
}

TEST_F(FlakTest, CloseTargetsGiveAtLeastTenAndFarOnesTheClassRange)
{
    srand(9);
    const vec3d near_target = {0.0f, 0.0f, 5.0f};
    for (int i = 0; i < 200; i++) {
        const int s = shell();
        flak_pick_range(o(s), &o(s)->pos, &near_target, 1.0f);
        EXPECT_GE(flak_get_range(o(s)), FLAK_MIN_RANGE);
        obj_delete(s);
    }

    // Beyond the class's detonation range the shell bursts exactly there,
    // measured from the gun.
    Weapon_classes[cls("Flak Shell")].det_range = 150.0f;
    const int s = shell({0.0f, 0.0f, 10.0f});
    const vec3d gun = {0.0f, 0.0f, 0.0f};
    const vec3d far_target = {0.0f, 0.0f, 900.0f};
    flak_pick_range(o(s), &gun, &far_target, 0.0f);
    EXPECT_FLOAT_EQ(flak_get_range(o(s)), 150.0f);
    EXPECT_FLOAT_EQ(record(s).start_pos.z, 0.0f);

    // Nothing for what is no flak shell.
    const int laser = fire("Test Laser", {0.0f, 0.0f, 0.0f});
    flak_pick_range(o(laser), &gun, &far_target, 1.0f);
    EXPECT_EQ(flak_get_range(o(laser)), 0.0f);
    EXPECT_EQ(wp(laser).flak_index, -1);
}

TEST_F(FlakTest, JitteredAimHeadsWithinTheAimErrorOfTheTarget)
{
    srand(21);
    const float dist = 500.0f;
    for (const strength_case &c : Strengths) {
        const float max_error = c.error * 60.0f / 65.0f;  // 60, 79.5, 99
        float widest = 0.0f;
        for (int i = 0; i < 400; i++) {
            vec3d dir = {0.0f, 0.0f, 1.0f};
            flak_jitter_aim(&dir, dist, c.strength);
            EXPECT_NEAR(vec3d_mag(&dir), 1.0f, 1e-4f);
            EXPECT_GT(dir.z, 0.0f);
            // Where the new line passes the target's distance, it misses
            // the point straight ahead by at most the error.
            const float miss = dist * std::sqrt(dir.x * dir.x + dir.y * dir.y) / dir.z;
            EXPECT_LE(miss, max_error + 0.01f) << c.strength;
            widest = std::max(widest, miss);
        }
        EXPECT_GT(widest, 0.9f * max_error) << c.strength;
    }
}

// Level start loads the "flk2" burst once and frees every record; level
// end forgets the handle, so the next level start loads it again. The shell
// is never drawn; other weapons are, and hold no flak record.
TEST_F(FlakTest, LevelStartLoadsTheBurstAndFreesEveryRecord)
{
    bmtest::make_ani(world.tree(), "data/effects/flk2.ani", 8, 8, {{250, 200, 90}, {200, 120, 40}, {90, 60, 20}},
                     {"--fps", "15"});
    cf_build_file_index(nullptr);
    flak_level_end();
    EXPECT_EQ(Flak_explosion_bitmap, -1);
    flak_level_init();
    const int handle = Flak_explosion_bitmap;
    ASSERT_GE(handle, 0);
    int frames = 0;
    EXPECT_EQ(bm_get_info(handle, nullptr, nullptr, nullptr, &frames), handle);
    EXPECT_EQ(frames, 3);

    const int a = shell();
    const int b = shell({0.0f, 10.0f, 0.0f});
    const int laser = fire("Test Laser", {0.0f, 20.0f, 0.0f});
    EXPECT_EQ(wp(a).flak_index, 0);
    EXPECT_EQ(wp(b).flak_index, 1);
    EXPECT_EQ(wp(laser).flak_index, -1);
    EXPECT_FALSE(o(a)->flags & OBJ_FLAG_RENDERS);
    EXPECT_FALSE(o(b)->flags & OBJ_FLAG_RENDERS);
    EXPECT_TRUE(o(laser)->flags & OBJ_FLAG_RENDERS);
    flak_set_detonation_range(o(a), &o(a)->pos, 80.0f);
    EXPECT_GT(Flak[0].range, 0.0f);

    // A loaded burst is kept; every record is free again.
    flak_level_init();
    EXPECT_EQ(Flak_explosion_bitmap, handle);
    int free_records = 0;
    for (const flak_info &f : Flak) {
        free_records += f.range == -1.0f ? 1 : 0;
    }
    EXPECT_EQ(free_records, MAX_FLAK_INFO);
    EXPECT_EQ(MAX_FLAK_INFO, 350);

    flak_level_end();
    EXPECT_EQ(Flak_explosion_bitmap, -1);
    flak_level_init();
    EXPECT_GE(Flak_explosion_bitmap, 0);
    flak_level_end();
}

TEST_F(FlakTest, ShellBurstsOnceItHasFlownItsRange)
{
    const int s = shell();
    flak_set_detonation_range(o(s), &o(s)->pos, 50.0f);
    int frames = 0;
    while (!(o(s)->flags & OBJ_FLAG_SHOULD_BE_DEAD) && frames < 60) {
        world.step(1, 0.05f);
        frames++;
    }
    ASSERT_TRUE(o(s)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // 200 units a second in 0.05 s frames: 10 a frame, so the pre-move step
    // of the frame after it has passed 50 bursts it.
    EXPECT_NEAR(o(s)->pos.z, 50.0f, 10.01f);
    EXPECT_GE(o(s)->pos.z, 50.0f - 0.01f);
}

TEST_F(FlakTest, ShellWithoutRangeBurstsInItsFirstStep)
{
    const int s = shell();
    EXPECT_EQ(record(s).range, 0.0f);
    weapon_pre_move(o(s));
    EXPECT_TRUE(o(s)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(FlakTest, EveryThirdShotFlashesAndTheCounterWraps)
{
    bmtest::make_ani(world.tree(), "data/effects/flakflash.ani", 8, 8, {{200, 200, 90}, {90, 90, 40}},
                     {"--fps", "15"});
    world.tree().write("data/tables/mflash.tbl", "#Muzzle flash types\n$Mflash:\n+name: FlakFlash\n"
                                                 "+blob_name: flakflash\n+blob_offset: 0\n+blob_radius: 2\n#end\n");
    cf_build_file_index(nullptr);  // the lookups know the files indexed at start
    Muzzle_flash_types.clear();
    mflash_init();
    mflash_page_in(true);
    const int wc_flak = cls("Flak Shell");
    Weapon_classes[wc_flak].muzzle_flash = mflash_lookup_by_name("FlakFlash");
    Weapon_classes[wc_flak].flags |= WCF_MUZZLE_FLASH;
    ASSERT_GE(Weapon_classes[wc_flak].muzzle_flash, 0);

    physics_info pi;
    memset(&pi, 0, sizeof(pi));
    const vec3d dir = {0.0f, 0.0f, 1.0f};
    Particles.clear();
    std::vector<size_t> after;
    for (int shot = 0; shot < 7; shot++) {
        flak_create_muzzle_flash(&vmd_zero_vector, &dir, &pi, wc_flak);
        after.push_back(Particles.size());
    }
    // Shots 1, 4 and 7 flash.
    EXPECT_EQ(after, (std::vector<size_t>{1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(Flak_muzzle_flash_counter, 7);

    // A class without the flash flag changes nothing, not even the count.
    Weapon_classes[wc_flak].flags &= ~WCF_MUZZLE_FLASH;
    flak_create_muzzle_flash(&vmd_zero_vector, &dir, &pi, wc_flak);
    EXPECT_EQ(Flak_muzzle_flash_counter, 7);
    Weapon_classes[wc_flak].flags |= WCF_MUZZLE_FLASH;

    // 9999 is a multiple of three and flashes; the count then starts again
    // at 0, which flashes too.
    Flak_muzzle_flash_counter = 9999;
    flak_create_muzzle_flash(&vmd_zero_vector, &dir, &pi, wc_flak);
    EXPECT_EQ(Flak_muzzle_flash_counter, 0);
    EXPECT_EQ(Particles.size(), 4u);
    flak_create_muzzle_flash(&vmd_zero_vector, &dir, &pi, wc_flak);
    EXPECT_EQ(Particles.size(), 5u);
    EXPECT_EQ(Flak_muzzle_flash_counter, 1);
    mflash_level_close();
    Particles.clear();
}

TEST_F(FlakTest, ShellsFromAShipsGunBurstNearAFighter)
{
    srand(2);
    const int shooter = ship_at({0.0f, 0.0f, 0.0f}, 0);
    const int target = ship_at({0.0f, 0.0f, 300.0f}, 1);
    world.ai_of(shooter)->mode = AI_MODE_PLAY_DEAD;
    world.hold_throttle(target, 0.0f);
    ship *sp = world.ship_of(shooter);
    sp->weapons.primary_bank_weapons[0] = cls("Flak Shell");
    sp->weapons.current_primary_bank = 0;
    sp->weapons.next_primary_fire_stamp[0] = 1;
    world.ai_of(shooter)->target_obj = target;
    world.ai_of(shooter)->target_sig = o(target)->signature;
    ASSERT_GT(ship_fire_primary_weapons(o(shooter), 0, 1), 0);

    const int flak = cls("Flak Shell");
    std::map<int, vec3d> last_pos;  // by signature
    std::map<int, int> last_frame;
    for (int frame = 1; frame <= 60; frame++) {
        world.step(1, 0.05f);
        int alive = 0;
        for (int i = 0; i < MAX_WEAPONS; i++) {
            if (Weapons[i].objnum < 0 || Weapons[i].weapon_info_index != flak) {
                continue;
            }
            const object *shell = &obj_array[Weapons[i].objnum];
            last_pos[shell->signature] = shell->pos;
            last_frame[shell->signature] = frame;
            alive++;
        }
        if (alive == 0 && !last_pos.empty()) {
            break;
        }
    }
    ASSERT_EQ(last_pos.size(), 2u);  // one shell from each gun point
    for (const auto &entry : last_pos) {
        // Within the range error (and a frame's flight) of the target, well
        // before the shell's life of 2 s would end.
        EXPECT_LE(std::fabs(entry.second.z - 300.0f), 65.0f + 10.0f + 6.0f);
        EXPECT_LT(last_frame[entry.first], 38);
    }
}

std::string console_all_text()
{
    std::string out;
    for (int r = 0; r < CONSOLE_ROWS; r++) {
        out += Console_text[r];
        out += '\n';
    }
    return out;
}

TEST_F(FlakTest, ConsoleCommandsSetOnlyFromFloats)
{
    console_text_clear();
    EXPECT_EQ(console_run_line("flak"), CONSOLE_RUN_DONE);
    const std::string listing = console_all_text();
    EXPECT_NE(listing.find("flak_err <float>      : set the radius of error for flak targeting"), std::string::npos);
    EXPECT_NE(listing.find("flak_range <float>"), std::string::npos);
    EXPECT_NE(listing.find("flak_rad <float>      : set the radius for the muzzle flash on a flak gun"),
              std::string::npos);

    struct {
        const char *line;
        float *value;
        float expect;
    } cases[] = {
        {"flak_err 12.5", &Flak_aim_error, 12.5f},
        {"flak_err banana", &Flak_aim_error, 12.5f},
        {"flak_range 80", &Flak_range_error, 80.0f},
        {"flak_range", &Flak_range_error, 80.0f},
        {"flak_rad 3.25", &Flak_muzzle_flash_radius, 3.25f},
    };
    for (const auto &c : cases) {
        console_run_line(c.line);
        EXPECT_FLOAT_EQ(*c.value, c.expect) << c.line;
    }
    EXPECT_NE(console_command_find("flak_rad"), nullptr);
    EXPECT_STREQ(console_command_find("flak_rad")->help, "set the radius of flak gun muzzle flash");
}

}  // namespace
}  // namespace flighttest
