// Developer keys and cheat codes: codes typed through the input layer, the
// developer bit given by the keyboard, and the developer keys' effects on the
// test world with the bundled ships and weapons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "cmdline/cmdline.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/key.h"
#include "io/timer.h"
#include "menuui/mainhallmenu.h"
#include "menuui/mainhallmenu_internal.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "playerman/playercontrol_internal.h"
#include "render/3d.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "support/control_input.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

namespace {

// The plain words of the six codes, in the order the engine tries them. The
// engine keeps only their scrambled forms.
const char *const CODE_WORDS[6] = {
    "quietharborbridge", "copperkettlestorm", "silverlanternmoth",
    "marblegardengates", "tidepoolsparkfish", "wanderingcometdew",
};
// These are zero-based positions in CODE_WORDS, so 2 is "silverlanternmoth", 3 is
// "marblegardengates" and 5 is "wanderingcometdew". Reordering the words means changing these
// numbers too.
const int CODE_SCHOOL = 2;
const int CODE_HALL_VARIANT = 3;
const int CODE_ENABLE = 5;

// Returns a std::string copy, so EXPECT_EQ compares the text itself rather than two char pointers,
// and a later key press cannot change a line already taken.
std::string last_message()
{
    return Hud_message_last_line.text;
}

// ---- Typed through the input layer ----

class CheatTyping : public testutil::ControlInput {
protected:
    void SetUp() override
    {
        ControlInput::SetUp();
        gameseq_init();
        player_init();
        game_mode = GM_NORMAL | GM_IN_MISSION;
        key_level_init();
        cheats_enabled = 0;
        Cmdline_ktitpwlczdq = 0;
        // An emptied line means that any text a test finds was put there by its own keys.
        Hud_message_last_line.text[0] = '\0';
        make_player_ship();
        // Letters typed here are text, not controls.
        for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
            Control_config[i].key_id = -1;
        }
        // Forget what earlier tests typed.
        for (int i = 0; i < 20; i++) {
            // Each code word has 17 letters, so 20 presses of a key that has no letter push out
            // whatever could still complete a code.
            cheat_code_key(KEY_F1);
        }
    }
    void TearDown() override
    {
        clear_ships();
        cheats_enabled = 0;
        Cmdline_ktitpwlczdq = 0;
        // The hall code sets this flag, and no later key in these tests puts it back, so it is
        // cleared here for whatever runs next.
        Main_hall_variant = 0;
        game_mode = 0;
        ControlInput::TearDown();
    }

    // Types the text (lower-case letters) through SDL, a key a frame.
    void type(const std::string &text)
    {
        for (char c : text) {
            // The key is found by its distance from 'a', so 'c' gives SDLK_a + 2. Only a to z are
            // valid here; a space or capital would land on some other key. Running a frame after
            // each tap hands the letters over one by one, in the order typed.
            key_tap((SDLKey)(SDLK_a + (c - 'a')));
            key_controls_frame();
        }
    }
};

}  // namespace

TEST_F(CheatTyping, CodeRecognisedAfterOtherCharacters)
{
    // Six stray letters come first, so the code has to be matched against the most recent keys and
    // not against everything typed since the level began.
    type("abcxyz");
    EXPECT_EQ(cheats_enabled, 0);
    type(CODE_WORDS[CODE_ENABLE]);
    EXPECT_EQ(cheats_enabled, 1);
    EXPECT_EQ(last_message(), "Cheats enabled");

    // In flight the school code only talks.
    type(CODE_WORDS[CODE_SCHOOL]);
    EXPECT_EQ(last_message(), "Prepare to be taken to school");
    // The hall code sets its flag wherever it is typed.
    type(CODE_WORDS[CODE_HALL_VARIANT]);
    EXPECT_EQ(Main_hall_variant, 1);
}

TEST_F(CheatTyping, KeysWithoutACharacterStillShiftTheBuffer)
{
    const std::string word = CODE_WORDS[CODE_ENABLE];
    for (size_t i = 0; i < word.size(); i++) {
        // The arrow goes in before the ninth letter, giving "wanderin", Up, "gcometdew". All 17
        // letters arrive in order, but the last 17 keys are now "anderin", Up and "gcometdew", so
        // the code must not match.
        if (i == 8) {
            key_tap(SDLK_UP);
            key_controls_frame();
        }
        type(word.substr(i, 1));
    }
    EXPECT_EQ(cheats_enabled, 0);
    // A prefix of a code is not the code.
    type(word.substr(0, 16));
    EXPECT_EQ(cheats_enabled, 0);
    // The 16 letters before this were "wanderingcometde"; the single "w" completes the word. The
    // broken attempt above does not get in the way, because its keys have been pushed out by then.
    type(word.substr(16));
    EXPECT_EQ(cheats_enabled, 1);
}

TEST_F(CheatTyping, NoCodesInMultiplayer)
{
    // Starts switched on, so that the single letter below has something to clear.
    cheats_enabled = 1;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    type("q");
    EXPECT_EQ(cheats_enabled, 0);  // any key clears them
    type(CODE_WORDS[CODE_ENABLE]);
    EXPECT_EQ(cheats_enabled, 0);
    // The flag alone could have been set and cleared again, so the message line is checked as
    // well.
    EXPECT_NE(last_message(), "Cheats enabled");
}

TEST_F(CheatTyping, DeveloperBitOnlyWithCheatsOrTheOption)
{
    // Either cheats or the command line option is enough in a normal game, and the last row shows
    // that both together are not enough in multiplayer.
    struct {
        int cheats;
        int option;
        int mode;
        bool developer;
    } cases[] = {
        {0, 0, GM_NORMAL, false},
        {1, 0, GM_NORMAL, true},
        {0, 1, GM_NORMAL, true},
        {1, 1, GM_MULTIPLAYER, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cheats << c.option << c.mode);
        game_mode = c.mode | GM_IN_MISSION;
        key_level_init();
        cheats_enabled = c.cheats;
        Cmdline_ktitpwlczdq = c.option;
        player_obj->flags &= ~OBJ_FLAG_INVULNERABLE;
        Hud_message_last_line.text[0] = '\0';
        key_down(SDLK_BACKQUOTE);
        key_tap(SDLK_i);
        key_up(SDLK_BACKQUOTE);
        key_controls_frame();
        EXPECT_EQ((player_obj->flags & OBJ_FLAG_INVULNERABLE) != 0, c.developer);
        EXPECT_EQ(last_message() == "You are now INVULNERABLE!", c.developer);
    }
}

// ---- Developer keys on the test world ----

namespace {

// Unlike CheatTyping, this fixture calls the developer key handler directly with the developer bit
// already set, so neither cheats nor SDL events take part. It needs a running test world with a
// player ship, because the keys act on the global player pointers.
class DevKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // A failed ASSERT here ends SetUp and gtest skips the test body, but TearDown still runs,
        // so TearDown must cope with a half-built fixture.
        ASSERT_TRUE(world.start());
        world.level_start();
        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        // The reply to the X key contains this callsign.
        std::strcpy(Player->callsign, "Hawk");
        // Needs the ship created above. The tests reach that ship through the globals Player_ship,
        // player_obj and Player_ai.
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL | GM_IN_MISSION;
        Hud_message_last_line.text[0] = '\0';
        Weapons_always_full = 0;
        Debug_cmeasures_enabled = 1;
        game_set_time_compression(1.0f, 0.0f);
        time_compression_locked = 0;
        Num_goals = 0;
        player_controls_setup();
    }
    void TearDown() override
    {
        Weapons_always_full = 0;
        Debug_cmeasures_enabled = 1;
        game_set_time_compression(1.0f, 0.0f);
        Num_goals = 0;
        // The call is a toggle, so it is made only when the other style is on; calling it
        // regardless would leave that style on for the next test.
        if (physics_style_alt) {
            physics_style_toggle();
        }
        // The globals outlive the fixture, so they are cleared to avoid pointing at this test's
        // ship.
        Player_ship = nullptr;
        player_obj = nullptr;
        Player_ai = nullptr;
        game_mode = GM_NORMAL;
    }

    // The caller may combine the key with shift or alt bits; this adds the developer bit to
    // whatever is passed.
    void press(int key) { key_debug_keys(key | KEY_DEBUGGED_BIT); }
    object *make_target(const char *class_name, float z)
    {
        const int objnum = world.create_ship(class_name, {0.0f, 0.0f, z}, nullptr, 1, "Enemy 1");
        // ASSERT_GE returns without a value and so cannot be used in a function that returns a
        // pointer; a failure here is recorded and the function carries on.
        EXPECT_GE(objnum, 0);
        Player_ai->target_obj = objnum;
        return world.obj(objnum);
    }
    // The weapon classes of the subtype in table order.
    std::vector<int> classes_of(int subtype)
    {
        std::vector<int> out;
        // Walking the indexes upwards gives the order that the forcing test relies on when it
        // expects the first, second and last class.
        for (int i = 0; i < Num_weapon_types; i++) {
            if (Weapon_classes[i].subtype == subtype) {
                out.push_back(i);
            }
        }
        return out;
    }

    testworld::TestWorld world;
    // Kept so that a test which sets player_obj to null can look the ship up again.
    int player_objnum = -1;
};

}  // namespace

TEST_F(DevKeys, WeaponForcingStepsThroughTheClassesOfItsKind)
{
    struct {
        bool primary;
        int subtype;
        const char *message;
    } kinds[] = {
        {false, WP_MISSILE, "Secondary Weapon forced to %s"},
        {true, WP_LASER, "Primary Weapon forced to %s"},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.message);
        const std::vector<int> classes = classes_of(kind.subtype);
        // The test reads classes[1], so a kind with a single class would make it read past the
        // end.
        ASSERT_GE(classes.size(), 2u);
        ship_weapon *sw = &Player_ship->weapons;
        // Points straight at the entry of the currently selected bank, so each press can be
        // checked without looking the bank up again.
        int *slot = kind.primary ? &sw->primary_bank_weapons[sw->current_primary_bank]
                                 : &sw->secondary_bank_weapons[sw->current_secondary_bank];
        const int key = kind.primary ? KEY_0 : KEY_9;
        *slot = classes.front();
        // With classes a, b and c, the slot goes from a to b here, back to a with shift, round to
        // c with shift again, and forward round the end to a.
        press(key);
        EXPECT_EQ(*slot, classes[1]);
        char expected[256];
        std::snprintf(expected, sizeof(expected), kind.message, Weapon_classes[classes[1]].name);
        EXPECT_EQ(last_message(), expected);
        press(KEY_SHIFTED_BIT | key);
        EXPECT_EQ(*slot, classes.front());
        press(KEY_SHIFTED_BIT | key);  // wraps to the last class of the kind
        EXPECT_EQ(*slot, classes.back());
        press(key);
        EXPECT_EQ(*slot, classes.front());
    }
}

TEST_F(DevKeys, FullWeaponsForThePlayerOrEveryShip)
{
    object *enemy = make_target("Kestrel", 500.0f);
    ship *enemy_ship = ship_of_object(enemy);
    ship_weapon *mine = &Player_ship->weapons;
    // Taken from the newly created ship before the count is lowered, and used as the expected
    // refill for the enemy too, which is of the same class.
    const int full = mine->secondary_bank_ammo[0];
    ASSERT_GT(full, 0);
    mine->secondary_bank_ammo[0] = 1;
    enemy_ship->weapons.secondary_bank_ammo[0] = 1;

    press(KEY_W);
    EXPECT_EQ(Weapons_always_full, 1);
    EXPECT_EQ(last_message(), "Weapon energy and missile count will always be at full for player");
    EXPECT_EQ(mine->secondary_bank_ammo[0], full);
    // The enemy's single missile shows that plain W refills the player only.
    EXPECT_EQ(enemy_ship->weapons.secondary_bank_ammo[0], 1);

    press(KEY_W);
    EXPECT_EQ(Weapons_always_full, 0);
    EXPECT_EQ(last_message(), "Normal weapon energy system / missile count restored");

    // Pressed while the option is off, so this also switches it on; the flag is 1 in both modes,
    // and the enemy's refilled bank is what tells them apart.
    press(KEY_SHIFTED_BIT | KEY_W);
    EXPECT_EQ(Weapons_always_full, 1);
    EXPECT_EQ(last_message(), "Weapon energy and missile count will always be at full ALL SHIPS!");
    EXPECT_EQ(enemy_ship->weapons.secondary_bank_ammo[0], full);
}

TEST_F(DevKeys, InvulnerabilityCollisionAndCountermeasures)
{
    object *enemy = make_target("Kestrel", 500.0f);
    // The steps run in order on the same world, and each toggle starts from the state left by the
    // one before, so a row cannot be moved or dropped on its own.
    struct {
        int key;
        const char *message;
    } steps[] = {
        {KEY_I, "You are now INVULNERABLE!"},
        {KEY_I, "You are no longer invulnerable..."},
        {KEY_SHIFTED_BIT | KEY_I, "Player's target [Enemy 1] is now INVULNERABLE!"},
        {KEY_C, "Player no longer collides"},
        {KEY_C, "Player collides"},
        {KEY_SHIFTED_BIT | KEY_C, "Countermeasure firing: DISABLED"},
        {KEY_SHIFTED_BIT | KEY_C, "Countermeasure firing: ENABLED"},
        {KEY_X, "Cloaking has been disabled, thank you for playing cv2_core, Hawk"},
    };
    bool player_invulnerable = false;
    for (const auto &s : steps) {
        press(s.key);
        EXPECT_EQ(last_message(), s.message);
        if (s.key == KEY_I) {
            player_invulnerable = !player_invulnerable;
            EXPECT_EQ((player_obj->flags & OBJ_FLAG_INVULNERABLE) != 0, player_invulnerable);
        }
        if (s.key == KEY_C) {
            EXPECT_EQ((player_obj->flags & OBJ_FLAG_COLLIDES) != 0, std::string(s.message) == "Player collides");
        }
    }
    // Shift-I was pressed once, so the target's flag stays set to the end.
    EXPECT_TRUE(enemy->flags & OBJ_FLAG_INVULNERABLE);
    EXPECT_EQ(Debug_cmeasures_enabled, 1);
}

TEST_F(DevKeys, GoalsMarkedByKind)
{
    const int kinds[3] = {GOAL_TYPE_PRIMARY, GOAL_TYPE_SECONDARY, GOAL_TYPE_BONUS};
    for (int k : kinds) {
        // SetUp left Num_goals at 0, so the three goals take slots 0, 1 and 2 in the order of
        // kinds, which the loop below depends on.
        mission_goal &g = Mission_goals[Num_goals++];
        g = mission_goal();
        g.type = k;
        g.status = GOAL_INCOMPLETE;
        std::snprintf(g.name, sizeof(g.name), "goal %d", k);
    }
    const int keys[3] = {KEY_G, KEY_SHIFTED_BIT | KEY_G, KEY_ALTED_BIT | KEY_G};
    const char *messages[3] = {"All Primary goals marked true", "All Secondary goals marked true",
                               "All Bonus goals marked true"};
    for (int i = 0; i < 3; i++) {
        press(keys[i]);
        EXPECT_EQ(last_message(), messages[i]) << i;
        for (int j = 0; j < 3; j++) {
            // Completed goals stay completed. After the second key, goals 0 and 1 are done and
            // goal 2 is still open, so a key that marked more than its own kind would show up.
            EXPECT_EQ(Mission_goals[j].status, j <= i ? GOAL_COMPLETE : GOAL_INCOMPLETE) << i << " " << j;
        }
    }
}

TEST_F(DevKeys, DamageKeys)
{
    object *enemy = make_target("Kestrel", 500.0f);
    ship *enemy_ship = ship_of_object(enemy);
    const float max_hull = Ship_classes[enemy_ship->ship_class].max_hull_strength;

    // Alt-Shift-K: ten plus a tenth of the class's hull.
    const float before = enemy->hull_strength;
    press(KEY_ALTED_BIT | KEY_SHIFTED_BIT | KEY_K);
    // For a class with a hull of 300 the expected loss is 10 + 30 = 40, give or take 3.
    EXPECT_NEAR(before - enemy->hull_strength, 10.0f + max_hull / 10.0f, 0.01f * max_hull);

    // Alt-K: 25 points off the player's own hull, and the percentage left.
    const float mine = player_obj->hull_strength;
    press(KEY_ALTED_BIT | KEY_K);
    EXPECT_LT(player_obj->hull_strength, mine);
    char expected[128];
    // Built after the press, from the hull that is left, with the same number format as the
    // message.
    std::snprintf(expected, sizeof(expected), "You knocked yourself down to %7.3f percent hull.",
                  100.0f * obj_get_hull_fraction(player_obj));
    // Only the beginning is compared, so the message may go on after this sentence.
    EXPECT_EQ(last_message().substr(0, std::strlen(expected)), expected);

    // Shift-K on the engines: the ship is disabled and the log says so.
    ship_subsys *engines = nullptr;
    // The subsystems form a ring with subsys_list as its head, so the walk starts after the head
    // and stops on coming back to it, never testing for null.
    for (ship_subsys *ss = enemy_ship->subsys_list.next; ss != &enemy_ship->subsys_list; ss = ss->next) {
        if (ss->system_info && ss->system_info->type == SUBSYSTEM_ENGINE) {
            engines = ss;
        }
    }
    ASSERT_NE(engines, nullptr);
    Player_ai->target_subsys = engines;
    // Remembering the count limits the search below to entries written by this key press.
    const int entries = Num_log_entries;
    press(KEY_SHIFTED_BIT | KEY_K);
    EXPECT_LE(engines->current_hits, 0.0f);
    EXPECT_TRUE(enemy_ship->flags & SHIP_DISABLED);
    bool logged = false;
    for (int i = entries; i < Num_log_entries; i++) {
        logged |= Mission_log[i].type == LOG_SHIP_DISABLED && !std::strcmp(Mission_log[i].primary_name, "Enemy 1");
    }
    EXPECT_TRUE(logged);

    // K: the ship target dies.
    Player_ai->target_subsys = nullptr;
    press(KEY_K);
    EXPECT_TRUE(enemy_ship->flags & SHIP_DYING);
}

TEST_F(DevKeys, TimeCompressionAndZoom)
{
    press(KEY_SHIFTED_BIT | KEY_PERIOD);
    EXPECT_EQ(time_compression, 2 * F1_0);
    // At a doubling per press, five of these ten reach 64 from 2, and the other five must leave it
    // there. Going down, eight halvings reach a quarter, and the remaining twelve change nothing.
    for (int i = 0; i < 10; i++) {
        press(KEY_SHIFTED_BIT | KEY_PERIOD);
    }
    EXPECT_EQ(time_compression, 64 * F1_0);
    for (int i = 0; i < 20; i++) {
        press(KEY_SHIFTED_BIT | KEY_COMMA);
    }
    EXPECT_EQ(time_compression, F1_0 / 4);

    const float zoom = View_zoom;
    press(KEY_ALTED_BIT | KEY_EQUAL);
    EXPECT_NEAR(View_zoom, zoom + 0.1f, 1e-5f);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "viewer zoom raised to %0.2f", View_zoom);
    EXPECT_EQ(last_message(), expected);
    press(KEY_ALTED_BIT | KEY_MINUS);
    EXPECT_NEAR(View_zoom, zoom, 1e-5f);
    std::snprintf(expected, sizeof(expected), "viewer zoom lowered to %0.2f", View_zoom);
    EXPECT_EQ(last_message(), expected);
    // Adding and subtracting 0.1 in floating point may not give back the exact value, so the saved
    // one is restored for later tests.
    View_zoom = zoom;
}

TEST_F(DevKeys, PhysicsStyleSwapsAndBack)
{
    // An unusual speed, so that finding it again after the second press shows the player's own
    // values were brought back and not some default.
    player_obj->phys_info.max_vel.z = 77.0f;
    // Both flags start cleared, so seeing them set after the first press is the work of the key.
    player_obj->phys_info.flags &= ~(PF_ACCELERATES | PF_SLIDE_ENABLED);
    press(KEY_O);
    EXPECT_EQ(physics_style_alt, 1);
    EXPECT_EQ(last_message(), "Using HALVERN style physics for player ship.");
    EXPECT_TRUE(player_obj->phys_info.flags & PF_ACCELERATES);
    EXPECT_TRUE(player_obj->phys_info.flags & PF_SLIDE_ENABLED);
    press(KEY_O);
    EXPECT_EQ(physics_style_alt, 0);
    EXPECT_EQ(last_message(), "Using Corvessan style physics for player ship.");
    EXPECT_FLOAT_EQ(player_obj->phys_info.max_vel.z, 77.0f);
    EXPECT_FALSE(player_obj->phys_info.flags & PF_ACCELERATES);
}

TEST_F(DevKeys, MusicKeysWithoutMusic)
{
    press(KEY_UP);
    EXPECT_EQ(last_message(), "Event music is not playing");
    press(KEY_DOWN);
    EXPECT_EQ(last_message(), "Event music is not playing");
}

// "U" drops a rock of the current field at the player's ship, flying ahead
// at 50: a small asteroid in an asteroid field, the first listed type in a
// ship-debris field; nothing without a player's ship.
TEST_F(DevKeys, TheAsteroidKeyDropsARockAtThePlayer)
{
    Asteroid_info.clear();
    asteroid_init();
    // The debris case below uses type 4, which must exist in the table.
    ASSERT_GE(Asteroid_info.size(), 6u);
    Asteroids_enabled = 1;
    asteroid_level_init();
    asteroid_field &f = Asteroid_field;
    memset(&f, 0, sizeof(f));
    f.box_min = {-5000.0f, -5000.0f, -5000.0f};
    f.box_max = {5000.0f, 5000.0f, 5000.0f};
    const angles a = {0.0f, 0.0f, 0.7f};
    matrix_from_angles(&player_obj->orient, &a);
    // Away from the origin but well inside the field's box, so a rock that simply appeared at zero
    // would fail the position checks.
    player_obj->pos = {100.0f, -20.0f, 300.0f};
    // Lists the live asteroids by address in obj_array, leaving out those already marked for
    // removal, so two lists can be compared to find a new one.
    auto rocks = []() {
        std::vector<const object *> out;
        for (const object &o : obj_array) {
            if (o.type == OBJ_ASTEROID && !(o.flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
                out.push_back(&o);
            }
        }
        return out;
    };
    struct field_case {
        int contents;
        int slot0;
        int type;
    };
    // In the asteroid field the expected type is the small size, whatever slot 0 holds; in the
    // debris field it is the number in slot 0 itself, here 4.
    for (const field_case &c : {field_case{FIELD_CONTENTS_ASTEROIDS, 0, ASTEROID_TYPE_SMALL},
                                field_case{FIELD_CONTENTS_SHIP_DEBRIS, 4, 4}}) {
        SCOPED_TRACE(c.type);
        f.contents = c.contents;
        f.content_slots[0] = c.slot0;
        f.content_slots[1] = f.content_slots[2] = -1;
        asteroid_load(c.type, 0);
        const std::vector<const object *> before = rocks();
        press(KEY_U);
        const std::vector<const object *> now = rocks();
        ASSERT_EQ(now.size(), before.size() + 1);
        const object *rock = nullptr;
        for (const object *o : now) {
            // The new rock is the one whose address was not in the earlier list. On the second
            // pass the first pass's rock is still around, and this is what keeps it from being
            // picked.
            if (std::find(before.begin(), before.end(), o) == before.end()) {
                rock = o;
            }
        }
        ASSERT_NE(rock, nullptr);
        EXPECT_EQ(Asteroids[rock->instance].type_index, c.type);
        EXPECT_FLOAT_EQ(rock->pos.x, player_obj->pos.x);
        EXPECT_FLOAT_EQ(rock->pos.z, player_obj->pos.z);
        EXPECT_FLOAT_EQ(rock->last_pos.y, player_obj->pos.y);
        EXPECT_NEAR(rock->phys_info.vel.x, 50.0f * player_obj->orient.fvec.x, 1e-3f);
        EXPECT_NEAR(rock->phys_info.vel.z, 50.0f * player_obj->orient.fvec.z, 1e-3f);
        // The wanted velocity equals the actual one, so the rock has no other speed to drift
        // towards.
        EXPECT_NEAR(rock->phys_info.desired_vel.z, rock->phys_info.vel.z, 1e-6f);
    }

    const size_t before = rocks().size();
    // The pointer is null for this one press only, and is looked up again before anything else
    // uses the player.
    player_obj = nullptr;
    press(KEY_U);
    player_obj = world.obj(player_objnum);
    EXPECT_EQ(rocks().size(), before);
    asteroid_level_close();
    Asteroid_info.clear();
}

TEST_F(DevKeys, NothingInMultiplayer)
{
    // The keys still carry the developer bit, so it is the game mode that has to stop them.
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    for (int key : {KEY_I, KEY_W, KEY_C, KEY_SHIFTED_BIT | KEY_PERIOD, KEY_O}) {
        press(key);
    }
    EXPECT_FALSE(player_obj->flags & OBJ_FLAG_INVULNERABLE);
    EXPECT_TRUE(player_obj->flags & OBJ_FLAG_COLLIDES);
    EXPECT_EQ(Weapons_always_full, 0);
    EXPECT_EQ(time_compression, F1_0);
    EXPECT_EQ(physics_style_alt, 0);
    // SetUp emptied the line, so the keys must not even have printed a reply.
    EXPECT_EQ(last_message(), "");
}
