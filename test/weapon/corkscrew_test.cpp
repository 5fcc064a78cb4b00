// Corkscrew missiles: where a new missile's helix centre lies, the helix
// over stepped frames (radius kept, twist per frame, counter-rotation,
// facing), groups fired from a ship, the byte that counts them, a full
// table, and the console settings.

#include "special_world.h"

#include "ai/ai.h"
#include "debugconsole/console.h"
#include "ship/ship.h"
#include "weapon/corkscrew.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace specialtest {
namespace {

// Fires corkscrew missiles in a stepped world and compares their helix state with geometry worked
// out by hand. A missile's weapon record holds an index into the shared Cscrew_states table, and
// the slot's offset added to the drawn position gives the centre of the helix. Most tests fire,
// step the world and measure radius and angle about that centre; the others drive a ship's trigger
// or the console. The Cscrew_ settings are globals that tests change, so they are reset both
// before and after each test.
class CorkscrewTest : public SpecialWorld {
protected:
    void SetUp() override
    {
        SpecialWorld::SetUp();
        restore_settings();
        shooter = ship_at({0.0f, 0.0f, -500.0f}, 0, "Shooter");
        world.ai_of(shooter)->mode = AI_MODE_PLAY_DEAD;
    }
    void TearDown() override
    {
        restore_settings();
        SpecialWorld::TearDown();
    }
    // The console cases count on these starting numbers: their first row changes only the delay
    // and still expects count 4, radius 1.25 and twist 5. The radius here is not the one fired
    // missiles show, as the two classes used below wind at 2 and 3.
    static void restore_settings()
    {
        Cscrew_helix = 1;
        Cscrew_down_first = 1;
        Cscrew_delay = 30;
        Cscrew_count = 4;
        Cscrew_radius = 1.25f;
        Cscrew_twist = 5.0f;
        Cscrew_counterrotate = 1;
        Cscrew_shrink = 0;
        Cscrew_shrink_value = 0.3f;
    }
    // Only for a missile that holds a slot: cscrew_index is -1 when the table was full at launch.
    // The reference lets a test change the flags in place.
    cscrew_state &state_of(int m) { return Cscrew_states[wp(m).cscrew_index]; }
    // The drawn missile's angle about its centre, in the x-y plane.
    static float angle_about(const vec3d &drawn, const vec3d &centre)
    {
        // The result jumps from pi to -pi, so callers fold differences with std::remainder before
        // comparing them.
        return std::atan2(drawn.y - centre.y, drawn.x - centre.x);
    }
    int shooter = -1;
};

TEST_F(CorkscrewTest, NewMissileCentreLiesOneRadiusBelowOrAbove)
{
    // Launched level along +z: up is +y.
    const int down = fire("Screw Missile", {10.0f, 20.0f, 30.0f}, shooter);
    // The offset points from the missile to the centre, so -2 in y means a centre 2 below the
    // launch point.
    EXPECT_NEAR(state_of(down).offset.y, -2.0f, 1e-5f);
    EXPECT_NEAR(state_of(down).last_pos.z, 30.0f, 1e-5f);
    EXPECT_EQ(state_of(down).flags, CSFLAG_IN_USE);  // no counter-rotation for this class

    Cscrew_down_first = 0;
    const int up = fire("Screw Missile", {10.0f, 20.0f, 30.0f}, shooter);
    EXPECT_NEAR(state_of(up).offset.y, 2.0f, 1e-5f);

    // A class that counter-rotates turns either way by an even chance.
    srand(8);
    // With 40 even chances the mean is 20 and the standard deviation about 3.2, so the accepted 9
    // to 31 reaches roughly 3.5 deviations either side.
    int counter = 0;
    for (int i = 0; i < 40; i++) {
        const int m = fire("Plain Screw", {0.0f, 0.0f, 0.0f}, shooter);
        counter += (state_of(m).flags & CSFLAG_COUNTER_ROTATE) ? 1 : 0;
        obj_delete(m);
    }
    EXPECT_GT(counter, 8);
    EXPECT_LT(counter, 32);
}

TEST_F(CorkscrewTest, HelixKeepsItsRadiusAndTurnsByTheTwistEachFrame)
{
    const float dt = 0.05f;
    const int m = fire("Screw Missile", {0.0f, 0.0f, 0.0f}, shooter);
    std::vector<float> angles;
    for (int frame = 0; frame < 20; frame++) {
        world.step(1, dt);
        const cscrew_state &s = state_of(m);
        vec3d centre;
        vec3d_add(&centre, &o(m)->pos, &s.offset);
        // The centre flies the straight course one radius below the launch.
        EXPECT_NEAR(centre.x, 0.0f, 1e-3f) << frame;
        EXPECT_NEAR(centre.y, -2.0f, 1e-3f) << frame;
        EXPECT_NEAR(vec3d_mag(&s.offset), 2.0f, 1e-3f) << frame;
        angles.push_back(angle_about(o(m)->pos, centre));
    }
    // Starts straight above the centre and winds 5 radians a second.
    for (size_t i = 1; i < angles.size(); i++) {
        float step = angles[i] - angles[i - 1];
        // Folds the step into -pi to pi. At 0.25 a frame from pi/2, a positive turn goes from
        // 3.071 to -2.962 at the seventh frame: the raw difference of -6.033 becomes 0.25.
        step = std::remainder(step, 6.2831853f);
        EXPECT_NEAR(std::fabs(step), 5.0f * dt, 1e-3f) << i;
        // The size check above ignores the sign; this one holds every step to the direction of the
        // first.
        EXPECT_NEAR(step, std::remainder(angles[1] - angles[0], 6.2831853f), 1e-3f) << i;
    }
    // With the helix on, the drawn missile faces along its winding path:
    // mostly ahead, a little across.
    EXPECT_LT(o(m)->orient.fvec.z, 0.9999f);
    EXPECT_GT(o(m)->orient.fvec.z, 0.5f);
    EXPECT_EQ(state_of(m).last_pos.z, o(m)->pos.z);
}

TEST_F(CorkscrewTest, CounterRotatingMissileTurnsTheOtherWay)
{
    const int a = fire("Screw Missile", {0.0f, 0.0f, 0.0f}, shooter);
    const int b = fire("Screw Missile", {100.0f, 0.0f, 0.0f}, shooter);
    // Set before the first step, so both missiles start straight above their centres and differ
    // only in this flag.
    state_of(b).flags |= CSFLAG_COUNTER_ROTATE;
    world.step(1, 0.05f);
    vec3d ca, cb;
    vec3d_add(&ca, &o(a)->pos, &state_of(a).offset);
    vec3d_add(&cb, &o(b)->pos, &state_of(b).offset);
    // The start angle is pi/2, so taking it away leaves the turn of one frame: 5 * 0.05 = 0.25.
    const float turn_a = std::remainder(angle_about(o(a)->pos, ca) - 1.5707963f, 6.2831853f);
    const float turn_b = std::remainder(angle_about(o(b)->pos, cb) - 1.5707963f, 6.2831853f);
    EXPECT_NEAR(turn_a, -turn_b, 1e-3f);
    EXPECT_NEAR(std::fabs(turn_a), 0.25f, 1e-3f);
}

TEST_F(CorkscrewTest, WithHelixOffTheMissileKeepsItsCourseOrientation)
{
    Cscrew_helix = 0;
    const int m = fire("Screw Missile", {0.0f, 0.0f, 0.0f}, shooter);
    world.step(5, 0.05f);
    EXPECT_NEAR(o(m)->orient.fvec.z, 1.0f, 1e-5f);
    EXPECT_NEAR(o(m)->orient.uvec.y, 1.0f, 1e-5f);
    EXPECT_NEAR(vec3d_mag(&state_of(m).offset), 2.0f, 1e-3f);
}

TEST_F(CorkscrewTest, AStillFrameLeavesTheMissileFacingTheWorldXAxis)
{
    const int m = fire("Screw Missile", {0.0f, 0.0f, 0.0f}, shooter);
    // With no frame time the missile neither advances nor winds, so it has no path to face along,
    // and the facing expected is +x instead of the launch's +z.
    flFrametime = 0.0f;
    cscrew_pre_move(o(m));
    cscrew_post_move(o(m), flFrametime);
    EXPECT_NEAR(o(m)->orient.fvec.x, 1.0f, 1e-5f);
    EXPECT_NEAR(o(m)->pos.y, 0.0f, 1e-5f);
}

TEST_F(CorkscrewTest, NonHomingClassAlsoWindsAboutAStraightCourse)
{
    const int m = fire("Plain Screw", {0.0f, 0.0f, 0.0f}, shooter);
    world.step(10, 0.05f);
    vec3d centre;
    vec3d_add(&centre, &o(m)->pos, &state_of(m).offset);
    // This class may wind either way by chance, so only the radius and the centre are checked, not
    // the direction of the turn.
    EXPECT_NEAR(vec3d_mag(&state_of(m).offset), 3.0f, 1e-3f);
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre.y, -3.0f, 1e-3f);
    EXPECT_GT(centre.z, 10.0f);
}

TEST_F(CorkscrewTest, FullTableLeavesTheMissilePlain)
{
    // Marks the slots as taken without firing, so the one released below is the only slot the next
    // missile can get.
    for (int i = 0; i < MAX_CSCREW_MISSILES; i++) {
        Cscrew_states[i].flags = CSFLAG_IN_USE;
    }
    const int m = fire("Screw Missile", {0.0f, 0.0f, 0.0f}, shooter);
    EXPECT_EQ(wp(m).cscrew_index, -1);
    world.step(5, 0.05f);
    EXPECT_NEAR(o(m)->pos.x, 0.0f, 1e-4f);
    EXPECT_NEAR(o(m)->pos.y, 0.0f, 1e-4f);
    cscrew_release(42);
    EXPECT_EQ(Cscrew_states[42].flags, 0);
    const int n = fire("Screw Missile", {0.0f, 0.0f, 0.0f}, shooter);
    EXPECT_EQ(wp(n).cscrew_index, 42);
}

TEST_F(CorkscrewTest, GroupLeavesOnePerDelayAndFrame)
{
    arm_secondary(shooter, "Screw Missile");
    ship *sp = world.ship_of(shooter);
    // The pull only sets the count; the missiles leave during the frames that follow.
    EXPECT_EQ(ship_fire_secondary_weapon(o(shooter), 0), 1);
    EXPECT_EQ(sp->cscrew_missiles_left, 4);
    std::vector<int> counts;
    // 20 ms frames: at once, then every second frame (30 ms).
    for (int i = 0; i < 8; i++) {
        world.step(1, 0.02f);
        counts.push_back(count_of("Screw Missile"));
    }
    // The first leaves in the frame at 20 ms and the next is due at 50, so the frame at 40 is too
    // early and the one at 60 fires it. The others follow at 100 and 140.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4}));

    // The count is one byte: trigger pulls past 255 wrap it.
    sp->cscrew_missiles_left = 254;
    // A stamp of 1 is already past, so the bank's wait does not hold back this pull. It adds 4 to
    // 254, and 258 less 256 leaves 2.
    sp->weapons.next_secondary_fire_stamp[0] = 1;
    ship_fire_secondary_weapon(o(shooter), 0);
    EXPECT_EQ(sp->cscrew_missiles_left, 2);

    // Switching away from the corkscrew bank drops the rest.
    sp->weapons.current_secondary_bank = -1;
    ship_cscrew_volley_frame(sp - Ships);
    EXPECT_EQ(sp->cscrew_missiles_left, 0);
}

std::string console_all_text()
{
    // Rows are joined in order with line breaks, so a search cannot match across two rows and can
    // check the order of the listing.
    std::string out;
    for (int r = 0; r < CONSOLE_ROWS; r++) {
        out += Console_text[r];
        out += '\n';
    }
    return out;
}

TEST_F(CorkscrewTest, ConsoleSettersTakeOnlyTheirTypeAndList)
{
    // Each row gives all the settings after its line and builds on the rows before, so the order
    // matters. A refused line repeats the previous values, as "cscrew_radius wide" keeps 3, and a
    // bare cscrew_down flips its setting each time.
    struct {
        const char *line;
        int delay, count;
        float radius, twist;
        int helix, down;
    } cases[] = {
        {"cscrew_delay 55", 55, 4, 1.25f, 5.0f, 1, 1},
        {"cscrew_delay 2.5", 55, 4, 1.25f, 5.0f, 1, 1},  // not an integer
        {"cscrew_count 6", 55, 6, 1.25f, 5.0f, 1, 1},
        {"cscrew_radius 3", 55, 6, 3.0f, 5.0f, 1, 1},
        {"cscrew_radius wide", 55, 6, 3.0f, 5.0f, 1, 1},
        {"cscrew_twist 7.5", 55, 6, 3.0f, 7.5f, 1, 1},
        {"cscrew_helix", 55, 6, 3.0f, 7.5f, 0, 1},
        {"cscrew_down", 55, 6, 3.0f, 7.5f, 0, 0},
        {"cscrew_down", 55, 6, 3.0f, 7.5f, 0, 1},
    };
    for (const auto &c : cases) {
        console_run_line(c.line);
        EXPECT_EQ(Cscrew_delay, c.delay) << c.line;
        EXPECT_EQ(Cscrew_count, c.count) << c.line;
        EXPECT_FLOAT_EQ(Cscrew_radius, c.radius) << c.line;
        EXPECT_FLOAT_EQ(Cscrew_twist, c.twist) << c.line;
        EXPECT_EQ(Cscrew_helix, c.helix) << c.line;
        EXPECT_EQ(Cscrew_down_first, c.down) << c.line;
    }
    console_run_line("cscrew_counter");
    console_run_line("cscrew_shrink");
    console_run_line("cscrew_shrinkval 0.75");
    // Clears what the earlier lines may have printed, so the search sees only the listing.
    console_text_clear();
    EXPECT_EQ(console_run_line("cscrew"), CONSOLE_RUN_DONE);
    const std::string text = console_all_text();
    const char *lines[] = {
        "Corkscrew settings",
        "Delay (cscrew_delay) : 55",
        "Count (cscrew_count) : 6",
        "Twist (cscrew_twist) : 7.500000",
        "Helix (cscrew_helix): OFF",
        "Counterrotate (cscrew_counter): OFF",
        "Shrink (cscrew_shrink): ON",
        "Corkscrew shrink (cscrew_shrinkval): 0.750000",
        "Corkscrew down first : ON",
    };
    size_t at = 0;
    for (const char *line : lines) {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << text;
        if (found != std::string::npos) {
            // The next search starts from this match, which makes the order of the lines part of
            // the check. After a miss the position stays, so the later lines are still tested.
            at = found;
        }
    }
    // The radius is looked for by its value alone, anywhere in the text.
    EXPECT_NE(text.find("3.000000"), std::string::npos);
    EXPECT_STREQ(console_command_find("cscrew")->help, "Listing of corkscrew missile debug console functions");
}

}  // namespace
}  // namespace specialtest
