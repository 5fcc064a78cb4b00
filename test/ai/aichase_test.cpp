// Chase and its submode machine: the transition table, the type filter,
// aspect lock over frames, close attack and the head-on reverse.
#include "chase_fixture.h"
#include "math/floating.h"
#include "ship/shiptype.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using chasetest::ChaseWorld;

// Checks the chase submodes at two levels. The transition tests write an AI record by hand, pass
// it to ai_chase_transition with a made-up view of the enemy and compare the record afterwards.
// The other tests place two ships with duel and mostly run whole ai_chase calls, then read
// submode, throttle and lock from the same record. No test steps the world: time moves only where
// mission_time is changed, and elapsed time is set by backdating stamps. Skill level, type table
// and weapon table are globals, so a test that edits a table puts it back.
class AiChaseTest : public ChaseWorld {};

// One row of the transition table: the record before, the frame's view and
// the submode expected after.
struct transition_row {
    // Label printed when the row fails. Its leading number, where there is one, is the table row
    // being tried, and a letter after it names the rule within that row.
    const char *what;
    int submode;
    // Turned into submode_start by backdating it from the current mission time, so 2.9 means the
    // submode began 2.9 s ago.
    float in_sub;     // seconds spent in the submode
    float getaway;    // seconds since getaway_time
    float dist, dot_to, dot_from, enemy_speed, own_speed, radii;
    bool small;
    float hull, shield;
    int visibility;
    bool collision;
    uint flags;
    int threat;
    // The submode_parm before the call. The stealth rows depend on it: 13 moves on to 14 with
    // parameter 2 after only 1 s, and 14 ends with 7 but goes on with 3.
    int parm;
    // Milliseconds since the enemy's whereabouts were last known. In submode 14, 1000 sends the
    // ship back to 13, while 6000 lets the pattern go on.
    int known_ms_ago;  // stealth_known_stamp
    int expected;
    // Separate from expected, because a submode can be re-entered: "2 restarts" and "2 waits" both
    // stay in attack, but after 2.5 s the clock starts anew and after 1 s it does not.
    bool restarted;  // submode_start is now
};

// Each row is one call of the transition on a prepared record. Many rows come in pairs on either
// side of a limit, such as 2.9 s and 3.1 s of turning, so a shifted limit makes one of the two
// fail.
TEST_F(AiChaseTest, TheTransitionTable)
{
    // The ships stay where they are put for the whole table; distance, facing and speeds reach the
    // transition through the view of each row.
    duel({0.0f, 0.0f, 300.0f});
    game_skill_level = 0;  // the skill-scaled draws of row 2 never fire
    const int A = CHASE_SUB_ATTACK, CA = CHASE_SUB_CLOSE_ATTACK;
    // With this flag set, visibility decides the outcome: an attack at visibility 0 turns into the
    // search, while at visibility 2 it carries on.
    const uint H = AI_FLAG_STEALTH_HUNT;
    // Defaults: far, unhealthy, not small, not hunting.
    const transition_row rows[] = {
        {"turn 2.9s", 1, 2.9f, 99, 500, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 1, false},
        {"turn 3.1s", 1, 3.1f, 99, 500, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"2a hunt lost", A, 0, 99, 500, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 5, 0, 13, true},
        {"2a hunt by sensors", A, 0, 99, 1000, 0.9f, 0.5f, 50, 50, 20, false, 0.5f, 0.5f, 2, false, H, -1, 5, 0, A,
         false},
        {"2b healthy close", A, 0, 4, 400, 0.4f, 0, 50, 50, 20, false, 1, 0, 2, false, 0, -1, 0, 0, CA, true},
        {"2b getaway 2s", A, 0, 2, 400, 0.4f, 0, 50, 50, 20, false, 1, 0, 2, false, 0, -1, 0, 0, 8, true},
        {"2b hurt", A, 0, 4, 400, 0.4f, 0, 50, 50, 20, false, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, 8, true},
        {"2d braking", A, 2.5f, 10, 100, 0.05f, 0.5f, 20, 50, 20, true, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, 4, true},
        {"2d too soon", A, 1.5f, 10, 100, 0.05f, 0.6f, 20, 50, 20, true, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, 3, true},
        {"2 facing it", A, 2.5f, 10, 100, 0.05f, 0.01f, 20, 50, 20, true, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, A,
         true},
        {"2e abeam", A, 0, 10, 1000, 0.5f, 0.0f, 50, 50, 20, false, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, 8, true},
        {"2f weave", A, 0, 1, 100, -0.5f, 0.9f, 5, 50, 20, true, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, 3, true},
        {"2 waits", A, 1.0f, 10, 1000, 0.9f, 0.5f, 50, 50, 20, false, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, A, false},
        {"2 restarts", A, 2.5f, 10, 1000, 0.9f, 0.5f, 50, 50, 20, false, 0.5f, 0.5f, 2, false, 0, -1, 0, 0, A, true},
        {"3 stays", 3, 4, 99, 200, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 3, false},
        {"3 far", 3, 1, 99, 400, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"3 over", 3, 6, 99, 200, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"3 to braking", 3, 6, 99, 50, -0.5f, 0.8f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 4, true},
        {"4 very close", 4, 0, 99, 10, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 7, true},
        {"4 slow enemy", 4, 0, 99, 100, 0, 0, 5, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 7, true},
        {"4 facing it", 4, 0, 99, 100, 0.95f, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"4 faced 0.5s", 4, 0.5f, 99, 100, 0, 0.95f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 4, false},
        {"4 faced 1.5s", 4, 1.5f, 99, 100, 0, 0.95f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"4 over", 4, 4.5f, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"5 to braking", 5, 0, 99, 50, 0.1f, 0.5f, 20, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 4, true},
        {"5 turned", 5, 1.5f, 99, 100, 0.5f, 0.55f, 5, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"5 clear", 5, 0.5f, 99, 200, 0, 0.5f, 5, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"5 to weave", 5, 2.5f, 99, 100, 0, 0.9f, 5, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 3, true},
        {"5 stays", 5, 1.5f, 99, 100, 0, 0.9f, 5, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 5, false},
        {"6 hunt lost", CA, 0, 99, 500, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 5, 0, 13, true},
        {"6 too soon", CA, 4, 99, 50, 0, 0, 50, 50, 20, true, 1, 1, 2, false, 0, -1, 0, 0, CA, false},
        {"7 nose near", 7, 3, 99, 50, 0.5f, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 7, true},
        {"7 wait", 7, 0.4f, 99, 50, -0.5f, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 7, false},
        {"7 clear", 7, 0.6f, 99, 50, 0.1f, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 8, true},
        {"7 still", 7, 0.6f, 99, 50, 0.1f, 0, 50, 50, 20, false, 1, 1, 2, true, 0, -1, 0, 0, 7, true},
        {"8 behind", 8, 0, 99, 100, 0, -0.8f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"8 over", 8, 2.1f, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"8 stays", 8, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 8, false},
        {"9 at least 2s", 9, 1.5f, 99, 9000, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 9, false},
        {"9 near", 9, 3, 99, 100, 0, 0.5f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 9, false},
        {"9 far", 9, 3, 99, 1000, 0, 0.5f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"9 at most 5s", 9, 5.5f, 99, 100, 0, 0.5f, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"10 gone", 10, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, A, true},
        {"10 incoming", 10, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, 5, 0, 0, 10, false},
        {"12 locked", 12, 99, 99, 10, 0, 0, 50, 50, 20, false, 1, 1, 2, false, 0, -1, 0, 0, 12, false},
        {"13 no hunt", 13, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 0, false, 0, -1, 0, 0, A, true},
        {"13 seen", 13, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 1, false, H, -1, 0, 0, A, true},
        {"13 sensors", 13, 3, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 2, false, H, -1, 0, 0, 13, false},
        {"13 to pattern", 13, 6, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 0, 0, 14, true},
        {"13 given up", 13, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 2, 0, 14, true},
        {"14 seen", 14, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 1, false, H, -1, 3, 99999, A, true},
        {"14 learnt", 14, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 3, 1000, 13, true},
        {"14 going on", 14, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 3, 6000, 14, false},
        {"14 done", 14, 1, 99, 100, 0, 0, 50, 50, 20, false, 1, 1, 0, false, H, -1, 7, 6000, A, true},
    };
    // One record serves all rows and mission_time stands still, so whatever an earlier row's
    // transition may have changed has to be written again here.
    for (const transition_row &r : rows) {
        ai_info *a = aip();
        a->submode = r.submode;
        // One tick earlier still, so that a restart always shows.
        a->submode_start = mission_time - (fix)(r.in_sub * F1_0) - 1;
        // Decides between rows that are otherwise alike: "2b healthy close" at 4 s leads to close
        // attack, "2b getaway 2s" with the same view to submode 8.
        a->getaway_time = mission_time - (fix)(r.getaway * F1_0);
        // Far in the past, so that the check for a refreshed shot time below cannot pass by
        // accident.
        a->last_shot_time = mission_time - 50 * F1_0;
        a->flags = r.flags;
        a->threat_weapon_obj = r.threat;
        a->submode_parm = r.parm;
        a->stealth_known_stamp = timestamp_now() - r.known_ms_ago;
        // Needed on every pass, since a stealth pattern that runs out sets the target to -1.
        a->target_obj = foe_;
        a->retarget_stamp = 1;
        a->ai_class = 0;  // with skill 0: the break-off chance of 2(f) is 0
        // Zeroed so that the 2.0 expected after submode 9 must come from the transition.
        a->enemy_in_sight_time = 0.0f;
        // Filled by position, so the order has to match the fields of ai_chase_view; the floats
        // would swap places without a compile error.
        ai_chase_view v = {r.dist,   r.dot_to, r.dot_from,   r.enemy_speed, r.own_speed, r.radii,
                           r.small,  r.hull,   r.shield,     r.visibility,  r.collision};
        ai_chase_transition(a, &v);
        EXPECT_EQ(a->submode, r.expected) << r.what;
        // The start was set at least one tick back, even for a row with 0 s in the submode, so
        // equality with mission_time can only mean that the transition restarted the clock.
        EXPECT_EQ(a->submode_start == mission_time, r.restarted) << r.what;
        // Holds for every row that starts in attack or close attack, whether or not it leaves the
        // submode.
        if (r.submode == A || r.submode == CA) {
            EXPECT_EQ(a->last_shot_time, mission_time) << r.what;
        }
        // Going from the search to the pattern resets the parameter to -1; a pattern that merely
        // goes on keeps its own count, so it is left out here.
        if (r.expected == CHASE_SUB_STEALTH_PATTERN && r.submode == CHASE_SUB_STEALTH_SEARCH) {
            EXPECT_EQ(a->submode_parm, -1) << r.what;
        }
        // The search begins from 0 whatever the parameter was: "2a hunt lost" enters with 5 and
        // "14 learnt" with 3.
        if (r.expected == CHASE_SUB_STEALTH_SEARCH) {
            EXPECT_EQ(a->submode_parm, 0) << r.what;
        }
        // Leaving submode 9 hands the attack a slow approach and a head start of 2 s on the time
        // the enemy has been in sight.
        if (r.submode == 9 && r.expected == A) {
            EXPECT_TRUE(a->flags & AI_FLAG_SLOW_APPROACH) << r.what;
            EXPECT_FLOAT_EQ(a->enemy_in_sight_time, 2.0f) << r.what;
        }
        // Only the pattern that ends without a sighting drops the target. In "14 seen" the
        // visibility is 1, so that row is not held to it.
        if (r.submode == 14 && r.expected == A && r.visibility == 0) {
            EXPECT_EQ(a->target_obj, -1) << r.what;
        }
    }
}

// Predicts each random choice instead of sampling it: the seed's first number is read, the
// generator is seeded again the same way, and the transition then draws that very number. This
// holds only while the deciding draw is the first one the transition makes; an extra draw before
// it would break the test.
TEST_F(AiChaseTest, TheRandomTransitionsFollowTheirDraws)
{
    duel({0.0f, 0.0f, 300.0f});
    ai_info *a = aip();
    auto first_draw = [](unsigned seed) {
        srand(seed);
        return rand_float01();
    };
    // Twelve seeds give draws on both sides of a limit a chance to occur, yet the expected result
    // is worked out anew for each, so none has to land on a given side.
    for (unsigned seed = 1; seed <= 12; seed++) {
        // 2(c) at Insane: break off when the draw is below 4 / 5.
        game_skill_level = 4;
        a->submode = CHASE_SUB_ATTACK;
        a->submode_start = mission_time;
        // Seven seconds since the last break-off. Together with the middling facing values this
        // leaves the choice to the skill draw: a draw of 0.5 breaks off, one of 0.9 stays in
        // attack.
        a->getaway_time = mission_time - 7 * F1_0;
        a->flags = 0;
        ai_chase_view v = {400, 0.1f, 0.5f, 50, 50, 20, false, 0.5f, 0.5f, 2, false};
        const float d = first_draw(seed);
        srand(seed);
        ai_chase_transition(a, &v);
        EXPECT_EQ(a->submode, d < 0.8f ? CHASE_SUB_BREAK_OFF : CHASE_SUB_ATTACK) << seed;
        if (d < 0.8f) {
            EXPECT_EQ(a->getaway_time, mission_time);
        }

        // Row 2 after 2 s facing away: keep turning above one half (with a
        // four-bit parameter), evade otherwise.
        game_skill_level = 0;
        // Set again because the first half may have left the record in break-off with a new
        // getaway_time.
        a->submode = CHASE_SUB_ATTACK;
        a->submode_start = mission_time - 3 * F1_0;
        a->getaway_time = mission_time;
        ai_chase_view w = {1000, 0.3f, 0.6f, 50, 50, 20, false, 0.5f, 0.5f, 2, false};
        const float e = first_draw(seed);
        srand(seed);
        ai_chase_transition(a, &w);
        EXPECT_EQ(a->submode, e > 0.5f ? CHASE_SUB_KEEP_TURNING : CHASE_SUB_EVADE) << seed;
        if (e > 0.5f) {
            EXPECT_GE(a->submode_parm, 0);
            EXPECT_LE(a->submode_parm, 15);
        }
    }
    // 2(f) with a class high enough that the chance is certain: break off.
    a->submode = CHASE_SUB_ATTACK;
    // The view below is that of "2f weave" in the table, which weaves with 1 s since the getaway
    // and class 0. Here 6 s and the high class turn the same situation into a break-off.
    a->submode_start = mission_time;
    a->getaway_time = mission_time - 6 * F1_0;
    a->ai_class = Num_ai_classes + 5;
    ai_chase_view f = {100, -0.5f, 0.9f, 5, 50, 20, true, 0.5f, 0.5f, 2, false};
    ai_chase_transition(a, &f);
    EXPECT_EQ(a->submode, CHASE_SUB_BREAK_OFF);

    // Close attack at close range after 5 s: every draw of r leads to one
    // of its four outcomes and clears the slow approach.
    std::vector<int> seen;
    // The draw is not predicted here. Forty seeds are run and the outcomes collected, and
    // afterwards keep turning and evade must each have come up; the other two are allowed but not
    // required.
    for (unsigned seed = 1; seed <= 40; seed++) {
        srand(seed);
        a->submode = CHASE_SUB_CLOSE_ATTACK;
        // Six seconds is past the limit; the table's "6 too soon" row shows that 4 s at the same
        // distance changes nothing.
        a->submode_start = mission_time - 6 * F1_0;
        a->flags = AI_FLAG_SLOW_APPROACH;
        ai_chase_view c = {50, 0.5f, 0.2f, 50, 50, 20, true, 1, 1, 2, false};
        ai_chase_transition(a, &c);
        EXPECT_FALSE(a->flags & AI_FLAG_SLOW_APPROACH);
        const int s = a->submode;
        EXPECT_TRUE(s == CHASE_SUB_KEEP_TURNING || s == CHASE_SUB_CLOSE_ATTACK || s == CHASE_SUB_EVADE ||
                    s == CHASE_SUB_BREAK_OFF)
            << s;
        seen.push_back(s);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), CHASE_SUB_KEEP_TURNING), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), CHASE_SUB_EVADE), seen.end());
}

// Runs the same chase twice, first with the type table as loaded and then with the pursuit list of
// our type emptied, so the list alone accounts for the mode falling to none.
TEST_F(AiChaseTest, AnEnemyOfATypeNotPursuedEndsTheChase)
{
    duel({0.0f, 0.0f, 300.0f});
    const int type = Ship_classes[world.ship_of(me_)->ship_class].ship_type;
    ASSERT_GE(type, 0);
    // Our type table lets fighters pursue fighters.
    const int enemy_type = Ship_classes[world.ship_of(foe_)->ship_class].ship_type;
    // A reference into the global table, not a copy: clearing the table's vector below empties
    // this list as well.
    const std::vector<int> &list = Ship_types[(size_t)type].ai_actively_pursues;
    EXPECT_NE(std::find(list.begin(), list.end(), enemy_type), list.end());
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->mode, AI_MODE_CHASE);

    // Has to be a real copy, taken before the clear. It goes back right after the call, ahead of
    // the check, so later tests find the table whole.
    const std::vector<int> saved = list;
    Ship_types[(size_t)type].ai_actively_pursues.clear();
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    Ship_types[(size_t)type].ai_actively_pursues = saved;
    EXPECT_EQ(aip()->mode, AI_MODE_NONE);
}

// Follows one lock through its life: growing frame by frame, held at the lock time, fading outside
// the cone and reset once the missiles are gone. Each stage starts from the age the previous one
// left, so the order matters.
TEST_F(AiChaseTest, AspectLockBuildsInTheConeAndFadesOutOfIt)
{
    duel({0.0f, 0.0f, 250.0f});
    ship *s = world.ship_of(me_);
    s->weapons.current_secondary_bank = 0;
    const int missile = s->weapons.secondary_bank_weapons[0];
    // The weapon table is global, so the whole entry is kept and written back at the end of the
    // test.
    weapon_class_info saved = Weapon_classes[missile];
    Weapon_classes[missile].flags |= WCF_HOMING_ASPECT;
    // With 1 s to lock and 30 frames a second, the age after n frames in the cone is n / 30.
    Weapon_classes[missile].min_lock_time = 1.0f;
    const float r = foe()->radius;
    ASSERT_LT(r, 100.0f);
    aip()->predict_stamp = 0;
    aip()->target_age = 5.0f;

    // Inside 300 - r: no seeking flag; the age grows to the lock time.
    for (int i = 0; i < 29; i++) {
        ai_chase(frame_objp_, frame_enemy_, flFrametime);
        mission_time += F1_0 / 30;
        // Points the nose back at the enemy, which lies straight ahead on z, so that no turn made
        // by the chase can take it out of the cone.
        face(me_, {0.0f, 0.0f, 1.0f});
    }
    EXPECT_FALSE(aip()->flags & AI_FLAG_SEEKING_LOCK);
    EXPECT_EQ(aip()->target_locked, 0);
    EXPECT_NEAR(aip()->aspect_lock_age, 29.0f / 30.0f, 1e-4f);
    // Two more calls, 31 in all: thirty added thirtieths may round to just under 1, while the 31st
    // surely passes it and shows that the age is capped at the lock time.
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->target_locked, 1);
    EXPECT_FLOAT_EQ(aip()->aspect_lock_age, 1.0f);

    // Beyond 300 - r the ship seeks a lock and aims at the remembered spot.
    foe()->pos = {0.0f, 0.0f, 310.0f - r};
    aip()->predict_stamp = 0;
    face(me_, {0.0f, 0.0f, 1.0f});
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_TRUE(aip()->flags & AI_FLAG_SEEKING_LOCK);
    EXPECT_EQ(aip()->target_locked, 1);  // still in the cone: the age stays at the lock time
    EXPECT_FLOAT_EQ(aip()->aspect_lock_age, 1.0f);

    // Out of the cone the age falls twice as fast.
    foe()->pos = {250.0f, 0.0f, 0.0f};
    // The enemy now lies at right angles to the nose, at the same 250 as in the beginning, so the
    // angle and not the distance ends the lock.
    aip()->predict_stamp = 0;
    face(me_, {0.0f, 0.0f, 1.0f});
    const float age = aip()->aspect_lock_age;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    // One frame costs two thirtieths, so the age falls from 1 to about 0.933.
    EXPECT_NEAR(aip()->aspect_lock_age, age - 2.0f * flFrametime, 1e-5f);

    // Without a loaded aspect seeker the lock is reset.
    s->weapons.secondary_bank_ammo[0] = 0;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->aspect_lock_age, 0.0f);
    Weapon_classes[missile] = saved;
}

// Each row is a single frame with the last shot 7 s ago, past the six-second limit. Break-off and
// a stealth hunt are the two cases that keep their submode.
TEST_F(AiChaseTest, SixSecondsWithoutAShotBringCloseAttackButNotFromBreakOff)
{
    duel({0.0f, 600.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    struct row {
        int submode;
        uint flags;
        int expected;
    };
    const row rows[] = {
        {CHASE_SUB_GET_BEHIND, 0, CHASE_SUB_CLOSE_ATTACK},
        {CHASE_SUB_BREAK_OFF, 0, CHASE_SUB_BREAK_OFF},
        {CHASE_SUB_GET_BEHIND, AI_FLAG_STEALTH_HUNT, CHASE_SUB_GET_BEHIND},
    };
    for (const row &r : rows) {
        aip()->submode = r.submode;
        // Started just now, so a time limit of the submode itself cannot be what changes it.
        aip()->submode_start = mission_time;
        aip()->last_shot_time = mission_time - 7 * F1_0;
        aip()->flags = r.flags;
        aip()->predict_stamp = 0;
        ai_chase(frame_objp_, frame_enemy_, flFrametime);
        EXPECT_EQ(aip()->submode, r.expected) << r.submode << " " << r.flags;
    }
}

TEST_F(AiChaseTest, HeadOnAndCloseGoesFullReverseUnlessHitLately)
{
    duel({0.0f, 0.0f, 15.0f});
    set_velocity(me_, {0.0f, 0.0f, 40.0f});
    const float radii = me()->radius + foe()->radius;
    // Makes sure the 15 between the ships counts as close for the hulls in use: the two radii must
    // add up to more than 7.5.
    ASSERT_LT(15.0f, 2.0f * radii);
    aip()->submode = CHASE_SUB_ATTACK;
    aip()->submode_start = mission_time;
    aip()->last_shot_time = mission_time;
    // A hit 10 s ago no longer counts as recent; the second half repeats the approach with a hit 2
    // s ago.
    aip()->hit_time = mission_time - 10 * F1_0;
    aip()->predict_stamp = 0;
    aip()->target_age = 0.0f;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_FLOAT_EQ(aip()->last_throttle, -1.0f);

    // Hit lately: it enters avoid instead.
    face(me_, {0.0f, 0.0f, 1.0f});
    aip()->submode = CHASE_SUB_ATTACK;
    aip()->hit_time = mission_time - 2 * F1_0;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, CHASE_SUB_AVOID);
}

// Enters pull-away through the avoiding flag, then tries both ways out: the time limit and a
// target that is no longer the same object.
TEST_F(AiChaseTest, PullAwayGivesUpAfterASecondOrWhenTheTargetIsGone)
{
    duel({0.0f, 0.0f, 30.0f});
    aip()->flags |= AI_FLAG_AVOIDING;
    aip()->submode = CHASE_SUB_ATTACK;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, 11);
    EXPECT_FALSE(aip()->flags & AI_FLAG_AVOIDING);
    // Nose at the target: throttle 1 - d with d the facing dot.
    EXPECT_NEAR(aip()->last_throttle, 0.0f, 0.05f);
    // Exactly one second after entry the ship still pulls away; the single tick added next ends
    // it, so the limit itself belongs to the manoeuvre.
    mission_time += F1_0;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, 11);
    mission_time += 1;
    ai_chase(frame_objp_, frame_enemy_, flFrametime);
    EXPECT_EQ(aip()->submode, CHASE_SUB_ATTACK);
    // Returning to attack restarts the shot clock, so the seconds spent pulling away do not count
    // towards the six that bring on close attack.
    EXPECT_EQ(aip()->last_shot_time, mission_time);

    aip()->submode = 11;
    aip()->submode_start = mission_time;
    // The object is still there but its signature no longer matches the one remembered. As the
    // submode has only just been started, the mismatch and not the time limit must end it.
    aip()->target_sig = foe()->signature + 1;  // replaced
    ai_chase_pull_away(me(), aip(), flFrametime);
    EXPECT_EQ(aip()->submode, CHASE_SUB_ATTACK);
}

}  // namespace
