// The hotkey assignment screen's lists and edits on a mission flown by the
// mission runner: the friendly and enemy lists and their order, wing
// expansion, edits by key with the current set, reset and clear, and accept
// rebuilding the real sets through the hotkey code.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"

#include "../ui/ui_fixture.h"

#include "controlconfig/controlsconfig.h"
#include "controlconfig/hotkeyscreen.h"
#include "controlconfig/hotkeyscreen_internal.h"
#include "globalincs/gamemode.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "object/object.h"
#include "playerman/player.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;
using names = std::vector<std::string>;

// Six Kestrels, with Beta 1 and Beta 2 forming the wing Beta. The sort test leans on "alpha 1": it
// is written after Alpha 2 and in lower case, so neither file order nor plain byte order gives the
// expected list. extra_objects is appended after these ships, and scout_tail lands in Alpha 2's
// entry.
std::string screen_mission(const std::string &extra_objects = "", const std::string &scout_tail = "")
{
    // A cue that is true from the start brings the ships in at once, so the listing can be built a
    // few frames into the mission.
    const std::string now = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
    std::vector<entry> ships = {
        entry("Pilot", "Kestrel", "Friendly", "0, 0, 0"),
        entry("Alpha 2", "Kestrel", "Friendly", "300, 0, 0"),
        entry("Beta 1", "Kestrel", "Friendly", "0, 300, 0"),
        entry("Beta 2", "Kestrel", "Friendly", "0, 600, 0"),
        entry("alpha 1", "Kestrel", "Friendly", "600, 0, 0"),
        entry("Bandit", "Kestrel", "Hostile", "0, 0, 9000"),
    };
    // Index 1 is Alpha 2. Passing "+Hotkey: 3\n" here puts it in set 3 when the mission starts,
    // and an empty tail leaves it without a hotkey.
    ships[1].tail = scout_tail;
    std::string objects;
    for (entry &e : ships) {
        e.arrival = now;
        objects += shipmission::text(e);
    }
    shipmission::wing beta("Beta", "\"Beta 1\" \"Beta 2\"");
    beta.arrival = now;
    return missiontest::mission_with(objects + extra_objects, shipmission::text(beta));
}

names labels()
{
    names out;
    for (int i = 0; i < Num_hotkey_lines; i++) {
        out.push_back(Hotkey_lines[i].label);
    }
    return out;
}

// Gives the first line with exactly this label, or -1. Expanding or collapsing a wing shifts the
// lines below it, so an index found before such a change may point at another line afterwards.
int line_of(const std::string &label)
{
    for (int i = 0; i < Num_hotkey_lines; i++) {
        if (label == Hotkey_lines[i].label) {
            return i;
        }
    }
    return -1;
}

// The result indexes Ships and also Hotkey_edit_bits, which is kept per ship slot. Slots with a
// negative objnum are passed over, so a name left in a free slot can't match.
int ship_slot(const char *name)
{
    for (int i = 0; i < MAX_SHIPS; i++) {
        if (Ships[i].objnum >= 0 && !strcmp(Ships[i].ship_name, name)) {
            return i;
        }
    }
    return -1;
}

// Walks the real set, not the screen's edits. The set is a ring whose head is a bare marker
// without a target, so the walk starts at head->next and ends on returning to the head; the null
// test also ends it for links that were not set up. A target that is no ship shows as "?".
names set_names(int set)
{
    names out;
    const hotkey_node *head = &Player->hotkey_sets[set];
    for (const hotkey_node *n = head->next; n && n != head; n = n->next) {
        const ship *shipp = ship_of_object(n->target_obj);
        out.push_back(shipp ? shipp->ship_name : "?");
    }
    return out;
}

// Each test flies its own mission with a runner local to the test body, so the runner is destroyed
// before TearDown resets the globals.
class HotkeyScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        // A list saved by an earlier flight would win over the mission's own "+Hotkey:" at level
        // start, and the tests that expect Alpha 2 in set 3 would then fail.
        Hotkey_saved = {};
        Hotkey_current_set = 0;
    }
    void TearDown() override
    {
        Hotkey_saved = {};
        Hotkey_current_set = 0;
        game_mode = GM_NORMAL;
    }
    // Leaves the screen's data ready without opening the screen: the edit bits are filled from the
    // real sets once the mission has run two frames, then the listing is built. Keys can be
    // handled from here on with no window or art.
    void fly(MissionRunner &runner, const std::string &text)
    {
        runner.use_bundled_data();
        runner.mission("screen.cv2", text);
        ASSERT_TRUE(runner.start("screen.cv2"));
        runner.step(2);
        hotkey_fill_edit_bits();
        Hotkey_scroll_offset = 0;
        Hotkey_selected_line = 1;
        hotkey_build_listing();
    }
};

TEST_F(HotkeyScreen, ListsByTeamSortedWithoutCase)
{
    MissionRunner runner;
    fly(runner, screen_mission());
    // In byte order "alpha 1" would follow "Beta", as lower case sorts after upper case. The
    // player's ship Pilot is not listed, and Beta's two ships are folded into the wing's line.
    EXPECT_EQ(labels(), (names{"Friendly ships", "alpha 1", "Alpha 2", "Beta", "Enemy ships", "Bandit"}));
    EXPECT_EQ(Hotkey_lines[0].type, LINE_HEADING);
    EXPECT_EQ(Hotkey_lines[3].type, LINE_WING);
    EXPECT_EQ(Hotkey_lines[1].type, LINE_SHIP);
    // Lines below each other, the enemy heading below the friendly lines.
    for (int i = 1; i < Num_hotkey_lines; i++) {
        EXPECT_GT(Hotkey_lines[i].y, Hotkey_lines[i - 1].y) << i;
    }
}

TEST_F(HotkeyScreen, WingExpandsAndCollapsesAndTheSelectionFollows)
{
    MissionRunner runner;
    fly(runner, screen_mission());
    const int beta = line_of("Beta");
    ASSERT_GE(beta, 0);
    Hotkey_selected_line = beta;
    // Enter and Tab both toggle the wing under the selection. Its members go in below the wing's
    // line, so the index of Beta stays the same while "Enemy ships" moves from 4 to 6.
    hotkey_screen_handle_key(KEY_ENTER);
    EXPECT_EQ(labels(),
              (names{"Friendly ships", "alpha 1", "Alpha 2", "Beta", "Beta 1", "Beta 2", "Enemy ships", "Bandit"}));
    EXPECT_EQ(Hotkey_lines[4].type, LINE_WING_MEMBER);
    EXPECT_EQ(Hotkey_selected_line, beta);
    Hotkey_selected_line = line_of("Beta");
    hotkey_screen_handle_key(KEY_TAB);
    EXPECT_EQ(labels(), (names{"Friendly ships", "alpha 1", "Alpha 2", "Beta", "Enemy ships", "Bandit"}));
    EXPECT_EQ(Hotkey_selected_line, beta);
}

TEST_F(HotkeyScreen, EditsByKeyWithTheCurrentSet)
{
    MissionRunner runner;
    fly(runner, screen_mission());
    const int b1 = ship_slot("Beta 1"), b2 = ship_slot("Beta 2"), a2 = ship_slot("Alpha 2");
    ASSERT_GE(b1, 0);
    ASSERT_GE(b2, 0);

    hotkey_screen_handle_key(KEY_F5 + 2);  // F7: set 2
    EXPECT_EQ(Hotkey_current_set, 2);
    Hotkey_selected_line = line_of("Beta");
    hotkey_screen_handle_key(KEY_EQUAL);
    // Set n is bit n, so set 2 gives 1 << 2 = 4. Editing a wing's line writes the bit to each of
    // its ships; the wing has no bits of its own.
    EXPECT_EQ(Hotkey_edit_bits[b1], 4);
    EXPECT_EQ(Hotkey_edit_bits[b2], 4);
    EXPECT_EQ(hotkey_line_bits(Hotkey_selected_line), 4);

    // Shift+F12 adds set 7 without changing the current set.
    hotkey_screen_handle_key(KEY_SHIFTED_BIT | KEY_F12);
    EXPECT_EQ(Hotkey_edit_bits[b1], 4 | 0x80);
    EXPECT_EQ(Hotkey_current_set, 2);

    // A wing line shows only the sets all its ships share; clearing it
    // removes just those.
    Hotkey_edit_bits[b2] &= ~0x80;
    // Beta 1 now has 0x85 (sets 0, 2 and 7) and Beta 2 has 4. The bits they share are 0x85 & 4 =
    // 4, so clearing the wing's line takes out set 2 and leaves 0x81 and 0.
    Hotkey_edit_bits[b1] |= 1;
    EXPECT_EQ(hotkey_line_bits(Hotkey_selected_line), 4);
    hotkey_screen_handle_key(KEY_CTRLED_BIT | KEY_C);
    EXPECT_EQ(Hotkey_edit_bits[b1], 0x81);
    EXPECT_EQ(Hotkey_edit_bits[b2], 0);

    // Ship lines: add, remove, clear; headings never change.
    Hotkey_selected_line = line_of("Alpha 2");
    hotkey_screen_handle_key(KEY_PADPLUS);
    EXPECT_EQ(Hotkey_edit_bits[a2], 4);
    hotkey_screen_handle_key(KEY_MINUS);
    EXPECT_EQ(Hotkey_edit_bits[a2], 0);
    Hotkey_selected_line = 0;
    hotkey_screen_handle_key(KEY_EQUAL);
    for (int i = 0; i < MAX_SHIPS; i++) {
        // Beta 1 still holds 0x81 from the wing clear above, so it is left out of the check that
        // the heading edit changed nothing.
        if (i != b1) {
            EXPECT_EQ(Hotkey_edit_bits[i], 0) << i;
        }
    }
}

TEST_F(HotkeyScreen, UpAndDownSkipHeadingsAndFailAtTheEnds)
{
    MissionRunner runner;
    fly(runner, screen_mission());
    EXPECT_EQ(Hotkey_selected_line, 1);
    hotkey_screen_handle_key(KEY_UP);
    EXPECT_EQ(Hotkey_selected_line, 1);
    Hotkey_selected_line = line_of("Beta");
    hotkey_screen_handle_key(KEY_DOWN);
    EXPECT_EQ(Hotkey_selected_line, line_of("Bandit"));
    hotkey_screen_handle_key(KEY_DOWN);
    EXPECT_EQ(Hotkey_selected_line, line_of("Bandit"));
    hotkey_screen_handle_key(KEY_UP);
    EXPECT_EQ(Hotkey_selected_line, line_of("Beta"));
}

TEST_F(HotkeyScreen, AcceptRebuildsTheRealSetsResetDropsEdits)
{
    MissionRunner runner;
    fly(runner, screen_mission("", "+Hotkey: 3\n"));
    ASSERT_EQ(set_names(3), names{"Alpha 2"});
    // The fill in fly() turned the mission's membership in set 3 into bit 3, which is the state
    // the edits start from.
    EXPECT_EQ(Hotkey_edit_bits[ship_slot("Alpha 2")], 1 << 3);

    Hotkey_current_set = 1;
    Hotkey_selected_line = line_of("Bandit");
    hotkey_screen_handle_key(KEY_EQUAL);
    // Reset: the edits are gone, the real sets were never touched.
    hotkey_screen_handle_key(KEY_CTRLED_BIT | KEY_R);
    EXPECT_EQ(Hotkey_edit_bits[ship_slot("Bandit")], 0);
    EXPECT_TRUE(set_names(1).empty());

    // The selection is still on Bandit after the reset, so this makes the dropped edit again. From
    // here the edits to sets 1 and 3 gather in the edit bits until Ctrl+Enter writes them all.
    hotkey_screen_handle_key(KEY_EQUAL);
    Hotkey_selected_line = line_of("Alpha 2");
    Hotkey_current_set = 3;
    hotkey_screen_handle_key(KEY_MINUS);
    Hotkey_selected_line = line_of("Beta");
    Hotkey_current_set = 1;
    hotkey_screen_handle_key(KEY_EQUAL);
    hotkey_screen_handle_key(KEY_CTRLED_BIT | KEY_ENTER);
    EXPECT_TRUE(set_names(3).empty());
    names in_set = set_names(1);
    // Sorted because the test fixes which ships are in the set, not their order.
    std::sort(in_set.begin(), in_set.end());
    EXPECT_EQ(in_set, (names{"Bandit", "Beta 1", "Beta 2"}));
    const hotkey_node *head = &Player->hotkey_sets[1];
    // Accepted members count as the player's own, and a set holding one of those turns away later
    // additions from the mission file.
    EXPECT_EQ(head->next->origin, HOTKEY_USER_ADDED);
}

TEST_F(HotkeyScreen, HotkeyEightDuringAMission)
{
    MissionRunner runner;
    fly(runner, screen_mission());
    const int a2 = ship_slot("Alpha 2");
    // Sets run from 0 to 7, so 8 names no set. Building the listing is not a pure read for such a
    // ship: outside a mission it is skipped and keeps its 8, while during a mission it is listed
    // and its hotkey is rewritten to -1.
    Ships[a2].hotkey = 8;
    game_mode &= ~GM_IN_MISSION;
    hotkey_build_listing();
    EXPECT_EQ(line_of("Alpha 2"), -1) << "skipped while no mission runs";
    EXPECT_EQ(Ships[a2].hotkey, 8);
    game_mode |= GM_IN_MISSION;
    hotkey_build_listing();
    EXPECT_GE(line_of("Alpha 2"), 0);
    EXPECT_EQ(Ships[a2].hotkey, -1);
}

TEST_F(HotkeyScreen, AtMostTwoHundredLines)
{
    std::string extra;
    for (int i = 0; i < 230; i++) {
        entry e("Extra " + std::to_string(1000 + i), "Kestrel", "Friendly",
                std::to_string(1000 + 50 * i) + ", 0, 0");
        e.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
        extra += shipmission::text(e);
    }
    MissionRunner runner;
    fly(runner, screen_mission(extra));
    const int listed = Num_hotkey_lines;
    // The four lists added below have to carry the count past 200. From the smallest passing
    // value, 61, that takes at least 35 lines from each.
    ASSERT_GT(listed, 60);
    // Further team lists past the limit are left off without notice.
    const int mask = iff_get_attack_mask(Player_ship->team);
    int y = 0;
    for (int i = 0; i < 4; i++) {
        // Appends to the lines already there instead of starting over, and takes the y where the
        // previous list ended.
        y = hotkey_build_team_list(mask, y, false);
    }
    EXPECT_EQ(Num_hotkey_lines, HOTKEY_MAX_LINES);
    // Down runs through the whole list and scrolls it.
    Hotkey_selected_line = 1;
    for (int i = 0; i < HOTKEY_MAX_LINES + 5; i++) {
        hotkey_screen_handle_key(KEY_DOWN);
    }
    EXPECT_EQ(Hotkey_selected_line, HOTKEY_MAX_LINES - 1);
}

}  // namespace

namespace {

TEST_F(HotkeyScreen, OpensDrawsAndClosesWithoutItsArt)
{
    MissionRunner runner;
    fly(runner, screen_mission("", "+Hotkey: 3\n"));
    // Set 3 belongs to F8, and it is also the set the mission gives Alpha 2.
    Hotkey_current_set = 3;
    hotkey_screen_init();
    std::vector<std::string> texts;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([]() { hotkey_screen_do_frame(1.0f / 30.0f); })) {
        texts.push_back(t.text);
    }
    hotkey_screen_close();
    auto has = [&](const std::string &s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
    EXPECT_TRUE(has("Friendly ships"));
    EXPECT_TRUE(has("Enemy ships"));
    EXPECT_TRUE(has("Alpha 2"));
    EXPECT_TRUE(has(key_name_table[KEY_F8])) << "the current set's key in the title and on Alpha 2's line";
    EXPECT_EQ(set_names(3), names{"Alpha 2"}) << "closing without accept leaves the real sets";
}

}  // namespace

namespace {

// Escape and the Cancel button leave without touching the real sets, F2 and
// the Options button go to the options, Accept applies and leaves; the
// streams stand still while the screen is open.
TEST_F(HotkeyScreen, LeavingByKeysAndButtonsAndTheStreamsPaused)
{
    // Selects OpenAL Soft's null output so that the test needs no sound card, unless the
    // environment already configures the library. It has to come before snd_init opens the device.
    if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    MissionRunner runner;
    fly(runner, screen_mission("", "+Hotkey: 3\n"));
    ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
    audio_stream_init();
    const int stream = audio_stream_open("tr_welcome.wav", ASF_VOICE);
    ASSERT_GE(stream, 0);
    // The stream must be playing before the screen opens, or there would be nothing for the screen
    // to pause and later resume.
    audio_stream_play(stream, 1.0f, 0);
    hotkey_screen_init();
    EXPECT_EQ(audio_stream_is_paused(stream), 1);

    struct leave_case {
        int key;     // a key, or -1
        int button;  // else a button
        int event;
        bool applied;
    };
    // The accepting case has to stay last. It empties the real set 3, and the cases before it
    // expect to find Alpha 2 there.
    const leave_case cases[] = {
        {KEY_ESC, -1, GS_EVENT_PREVIOUS_STATE, false},
        {KEY_F2, -1, GS_EVENT_OPTIONS_MENU, false},
        {-1, 2, GS_EVENT_PREVIOUS_STATE, false},
        {-1, 8, GS_EVENT_OPTIONS_MENU, false},
        {-1, 9, GS_EVENT_PREVIOUS_STATE, true},
    };
    for (const leave_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.button);
        // Drops the edit of the previous case, so each case starts from the real sets again and
        // then takes Alpha 2 out of set 3 in the edit bits alone.
        hotkey_fill_edit_bits();
        Hotkey_current_set = 3;
        Hotkey_selected_line = line_of("Alpha 2");
        hotkey_screen_handle_key(KEY_MINUS);
        // Events are queued and nothing here processes them, so they pile up over the cases and
        // each way of leaving must add exactly one.
        const int before = gameseq_get_pending_event_count();
        if (c.key >= 0) {
            hotkey_screen_handle_key(c.key);
        } else {
            hotkey_button_pressed(c.button);
        }
        ASSERT_EQ(gameseq_get_pending_event_count(), before + 1);
        const gameseq_level *level = gameseq_get_level(gameseq_get_depth());
        ASSERT_NE(level, nullptr);
        // The tail is the next free slot, so the newest event sits one before it. Adding the queue
        // size first keeps the index from going negative: with the tail at 0 it gives the last
        // slot.
        EXPECT_EQ(level->events[(level->tail + GS_QUEUE_SIZE - 1) % GS_QUEUE_SIZE], c.event);
        EXPECT_EQ(set_names(3), c.applied ? names{} : names{"Alpha 2"});
    }

    hotkey_screen_close();
    EXPECT_EQ(audio_stream_is_paused(stream), 0);
    audio_stream_close(stream, 0);
    audio_stream_shutdown();
    snd_close();
}

}  // namespace
