// HUD messages as a frame simulation on the game clock: the pending ring,
// the message window's scrolling and ageing, wrapping, the scroll-back list
// and the timed text, drawn through the recording renderer with a test font
// whose characters are all 6 pixels wide and 10 high.

#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"

#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

// Expected widths and positions below are multiples of these two: the settled rows of the window
// lie at y 0, 10 and 20, and an indent of 9 characters is 54 pixels.
const int CHAR_W = 6;
const int FONT_H = 10;

// A printed line waits in the ring until a frame is drawn, and the clock stands still until a test
// moves it, so each test decides exactly how much game time passes. The ring, the scroll-back
// list, the timed text and the font pointer are globals that outlive a test, so TearDown has to
// clear or restore them.
class HudMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        player_obj = world.obj(player_objnum);
        Player_ship = world.ship_of(player_objnum);
        Viewer_mode = 0;
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        netgame.state = 0;
        // The test font is a member of the fixture, so the global pointer has to return to the
        // previous font before the fixture is destroyed; TearDown does that.
        saved_font_ = Current_font;
        test_font_.w = CHAR_W;
        test_font_.h = FONT_H;
        Current_font = &test_font_;
        hud_config_defaults();
        hud_colors_init();
        // A clock above 0 keeps the time stamped on a message's first line distinct from the 0
        // that its continuation lines carry.
        timestamp_set_ticker(1000);
        hud_message_init();
        recording_renderer::clear();
    }
    void TearDown() override
    {
        Current_font = saved_font_;
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        netgame.state = 0;
        Player->flags = 0;
        player_obj = nullptr;
        Player_ship = nullptr;
        // Empties the ring, the scroll-back list and the timed text, so that no line of this test
        // is left for the next one.
        hud_message_init();
    }
    // One frame of the window and the timed text at game time now + ms.
    void frame_after(int ms)
    {
        // The step is relative, so successive calls add up. Clearing the recording before the two
        // draws limits it to this frame, which is why a null from find() means the text is not on
        // screen now, even if an earlier frame showed it.
        timestamp_set_ticker(timestamp_now() + ms);
        recording_renderer::clear();
        hud_message_window_draw();
        hud_timed_text_draw();
    }
    const drawn_text *find(const std::string &text) const { return recording_renderer::find_text(text); }
    // The lines waiting in the ring, oldest first.
    std::vector<hud_message_line> pending() const
    {
        std::vector<hud_message_line> lines;
        // The read index names the slot taken last, so the walk advances before it reads, and
        // equal indexes mean an empty ring. Stepping past the end leads to slot 1: slot 0 is only
        // the starting index and holds no line. With read 0 and write 2 the walk returns slots 1
        // and 2.
        int i = Hud_message_pending_read;
        while (i != Hud_message_pending_write) {
            i = (i + 1 >= HUD_MESSAGE_PENDING_SIZE) ? 1 : i + 1;
            lines.push_back(Hud_message_pending[i]);
        }
        return lines;
    }
    std::vector<scrollback_line> scrollback() const
    {
        std::vector<scrollback_line> lines;
        // The list is circular and Scrollback_used is its head, not a line, so the walk ends on
        // coming back to it, and an empty list gives no entries. The entries are copies whose
        // links still point into the live list; the tests read just their contents.
        for (const scrollback_line *p = Scrollback_used.next; p != &Scrollback_used; p = p->next) {
            lines.push_back(*p);
        }
        return lines;
    }

    TestWorld world;
    int player_objnum = -1;
    font test_font_ = {};
    font *saved_font_ = nullptr;
};

TEST_F(HudMessages, FiveMessagesEnterOneAtATimeAfterEachScrollEnds)
{
    for (int i = 1; i <= 5; i++) {
        hud_message_printf("message %d", i);
    }
    ASSERT_EQ(pending().size(), 5u);

    std::map<std::string, int> entered;  // text -> frame of its first drawing
    std::map<std::string, int> first_y;
    int frame = 0;
    // Runs until all five texts have been seen; the limit of 200 frames, 2 seconds of game time,
    // ends the loop if a line never enters, and the size check after it then fails.
    for (; frame < 200 && entered.size() < 5; frame++) {
        frame_after(10);
        int new_this_frame = 0;
        for (const drawn_text &d : recording_renderer::texts()) {
            if (!entered.count(d.text)) {
                entered[d.text] = frame;
                first_y[d.text] = d.y;
                new_this_frame++;
            }
        }
        EXPECT_LE(new_this_frame, 1) << "frame " << frame;
    }
    ASSERT_EQ(entered.size(), 5u);
    // The first line appears at once on the bottom row; the later ones start
    // a row lower and scroll in.
    EXPECT_EQ(entered["message 1"], 0);
    EXPECT_EQ(first_y["message 1"], 2 * FONT_H);
    for (int i = 2; i <= 5; i++) {
        const std::string text = "message " + std::to_string(i);
        const std::string before = "message " + std::to_string(i - 1);
        // A later line is first drawn between y 21 and 30: below its final row at 20, but no more
        // than one row below.
        EXPECT_GT(first_y[text], 2 * FONT_H) << text;
        EXPECT_LE(first_y[text], 3 * FONT_H) << text;
        // From the third message on, the gap follows the scroll: 4 steps of 30 ms make 120 ms, or
        // 12 frames of 10 ms, and the bound of 11 leaves one frame of slack for where the steps
        // fall between frames.
        if (i == 2) {
            // Nothing scrolled yet: the second line follows at once.
            EXPECT_EQ(entered[text] - entered[before], 1);
        } else {
            // A scroll of one row is 4 steps 30 ms apart: the next line
            // waits for it.
            EXPECT_GE(entered[text] - entered[before], 11) << text;
        }
    }
    // Once settled, the newest line is on the bottom row and the older ones
    // above it, one row apart.
    for (int i = 0; i < 30; i++) {
        // 300 ms in all, longer than the 120 ms scroll of one row, so the lines are at rest when
        // their rows are read.
        frame_after(10);
    }
    ASSERT_NE(find("message 5"), nullptr);
    EXPECT_EQ(find("message 5")->y, 2 * FONT_H);
    EXPECT_EQ(find("message 4")->y, FONT_H);
    EXPECT_EQ(find("message 3")->y, 0);
    // Four slots: the first message's slot was taken by the fifth.
    EXPECT_EQ(find("message 1"), nullptr);
    // A line without an indent is drawn 2 pixels left of the window's x.
    EXPECT_EQ(find("message 5")->x, Hud_message_window_x - 2);
}

TEST_F(HudMessages, ALineLeavesTheWindowFourteenSecondsAfterItEntered)
{
    hud_message_printf("%s", "Hello pilot");
    frame_after(10);
    ASSERT_NE(find("Hello pilot"), nullptr);
    // The lifetime runs from the frame in which the line entered, not from the printing 10 ms
    // earlier: entered at 1010, it is still drawn at 1010 plus the lifetime minus 1 and gone one
    // millisecond later.
    frame_after(HUD_MESSAGE_LIFETIME_MS - 1);
    EXPECT_NE(find("Hello pilot"), nullptr);
    frame_after(1);
    EXPECT_EQ(find("Hello pilot"), nullptr);
}

TEST_F(HudMessages, LinesAgeAndScrollButAreNotDrawnWhileTheSquadMenuIsOpen)
{
    hud_message_printf("first");
    frame_after(10);
    hud_message_printf("second");
    Player->flags |= PLAYER_FLAG_MSG_MENU;
    // 200 ms with the menu open, enough for the second line to enter and finish its 120 ms scroll
    // unseen.
    for (int i = 0; i < 20; i++) {
        frame_after(10);
        EXPECT_TRUE(recording_renderer::texts().empty());
    }
    Player->flags &= ~PLAYER_FLAG_MSG_MENU;
    frame_after(10);
    ASSERT_NE(find("second"), nullptr);
    EXPECT_EQ(find("second")->y, 2 * FONT_H);  // the scroll went on meanwhile
    EXPECT_EQ(find("first")->y, FONT_H);

    Player->flags |= PLAYER_FLAG_MSG_MENU;
    // Both lines entered before this single long step, so they expire while the menu hides them
    // and closing it brings nothing back.
    frame_after(HUD_MESSAGE_LIFETIME_MS);
    Player->flags &= ~PLAYER_FLAG_MSG_MENU;
    frame_after(10);
    EXPECT_TRUE(recording_renderer::texts().empty());
}

TEST_F(HudMessages, ComputerLinesAreDrawnAtNormalAndOtherSourcesAtBrightLevel)
{
    hud_message_printf_from(HUD_SOURCE_COMPUTER, "plain");
    hud_message_printf_from(HUD_SOURCE_COMMAND, "command");
    // 400 ms lets the second line enter behind the first and settle, so both are on screen
    // together. The check compares the two alphas with each other and does not depend on their
    // exact values.
    for (int i = 0; i < 40; i++) {
        frame_after(10);
    }
    ASSERT_NE(find("plain"), nullptr);
    ASSERT_NE(find("command"), nullptr);
    EXPECT_LT(find("plain")->alpha, find("command")->alpha);
}

TEST_F(HudMessages, LongMessagesWrapWithTheSpeakerIndentAndOverlongWordsStayWhole)
{
    // At 6 pixels a character, 613 pixels hold 102 characters (612 pixels). A continuation line
    // indented by 54 has 559 left, enough for 93 characters (558 pixels).
    const int cut = 620 - 7;
    struct wrap_case {
        std::string text;
        int indent;
    };
    std::string words;
    for (int i = 0; i < 60; i++) {
        words += "word" + std::to_string(i) + " ";
    }
    words.pop_back();
    // The indent is the width of the speaker part with its colon and space: "Alpha 2: " has 9
    // characters, 54 pixels. A text without a speaker continues at 0.
    const wrap_case cases[] = {
        {"Alpha 2: " + words, 9 * CHAR_W},
        {words, 0},
    };
    for (const wrap_case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 10));
        hud_message_init();
        timestamp_set_ticker(5000);
        hud_message_printf_from(HUD_SOURCE_TEAM_BASE, "%s", c.text.c_str());
        const std::vector<hud_message_line> lines = pending();
        ASSERT_GE(lines.size(), 2u);
        std::string joined;
        for (size_t i = 0; i < lines.size(); i++) {
            const hud_message_line &l = lines[i];
            // This is the width of the text alone. The indent is kept apart in x, so a
            // continuation line is measured against the space the indent leaves.
            const int width = (int)std::string(l.text).size() * CHAR_W;
            EXPECT_EQ(l.source, HUD_SOURCE_TEAM_BASE);
            if (i == 0) {
                EXPECT_EQ(l.x, 0);
                // Only the first line of a message carries the time of printing; the continuation
                // lines have 0, which marks them as belonging to the line before.
                EXPECT_EQ(l.time, 5000);
                EXPECT_LE(width, cut);
            } else {
                EXPECT_EQ(l.x, c.indent);
                EXPECT_EQ(l.time, 0);
                EXPECT_LE(width, cut - c.indent);
            }
            // Each cut falls on a space and drops it, so one space is put back between lines
            // before comparing with the original.
            joined += (i ? " " : "") + std::string(l.text);
        }
        EXPECT_EQ(joined, c.text);  // nothing lost at the cuts
    }

    // A word wider than the window ends the cutting: it stays one line (cut
    // to the stored length).
    hud_message_init();
    // 2400 pixels wide, against a window that takes 613. The only space is the one after the "a",
    // so the text splits there once and the long word cannot be split further.
    const std::string wide(400, 'x');
    hud_message_printf("a %s", wide.c_str());
    const std::vector<hud_message_line> lines = pending();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_STREQ(lines[0].text, "a");
    EXPECT_EQ(std::string(lines[1].text), wide.substr(0, HUD_MESSAGE_LINE_LENGTH - 1));
}

TEST_F(HudMessages, AFullRingKeepsTheOldestWaitingLinesInOrder)
{
    for (int i = 1; i <= 140; i++) {
        hud_message_printf("m%d", i);
    }
    std::vector<hud_message_line> lines = pending();
    // A full ring refuses new lines instead of overwriting waiting ones: of the 140 printed, the
    // first 126 stay and the last 14 are dropped from it.
    ASSERT_EQ(lines.size(), (size_t)HUD_MESSAGE_PENDING_SIZE - 2);
    EXPECT_STREQ(lines.front().text, "m1");
    EXPECT_STREQ(lines.back().text, "m126");

    // Draining it through the window shows them all, in order, none twice.
    std::vector<std::string> seen;
    // A line stays on screen for many frames, so its text is noted at the first sighting only; the
    // order of seen is then the order of entry.
    std::map<std::string, bool> known;
    for (int f = 0; f < 20000 && seen.size() < 126; f++) {
        frame_after(10);
        for (const drawn_text &d : recording_renderer::texts()) {
            if (!known[d.text]) {
                known[d.text] = true;
                seen.push_back(d.text);
            }
        }
        if (f == 100) {
            // Room again: a new message queues behind the waiting ones.
            hud_message_printf("late");
        }
    }
    ASSERT_EQ(seen.size(), 126u);
    for (int i = 0; i < 126; i++) {
        EXPECT_EQ(seen[i], "m" + std::to_string(i + 1));
    }
    // The loop above stops at the 126th text, before "late" has had its turn, so a further second
    // of frames lets it scroll in.
    for (int f = 0; f < 100 && !known["late"]; f++) {
        frame_after(10);
        for (const drawn_text &d : recording_renderer::texts()) {
            known[d.text] = true;
        }
    }
    EXPECT_TRUE(known["late"]);
    // Once the last waiting line is taken, both indexes return to 0, the same state as after a
    // fresh start.
    EXPECT_EQ(Hud_message_pending_read, 0);
    EXPECT_EQ(Hud_message_pending_write, 0);
}

TEST_F(HudMessages, MultiplayerMessagesNeedTheLocalParticipantInTheMission)
{
    game_mode = GM_MULTIPLAYER;
    local_net_player = &net_players[0];
    struct mp_case {
        int state;
        bool accepted;
    };
    const mp_case cases[] = {
        {NETPLAYER_STATE_DATA_LOAD, false},
        {NETPLAYER_STATE_WAITING, false},
        {NETPLAYER_STATE_IN_MISSION, true},
    };
    for (const mp_case &c : cases) {
        // Each case starts with an empty ring and list, so an accepted case leaves exactly two
        // lines, one from each way of printing, and a refused one leaves none in either place.
        hud_message_init();
        local_net_player->state = c.state;
        const int before = scrollback_line_count();
        hud_message_printf("state %d", c.state);
        hud_message_printf_from(HUD_SOURCE_NETPLAYER, "chat %d", c.state);
        EXPECT_EQ(pending().size(), c.accepted ? 2u : 0u) << c.state;
        EXPECT_EQ(scrollback_line_count() - before, c.accepted ? 2 : 0) << c.state;
    }
    local_net_player->state = 0;

    // The timed text follows the netgame's state.
    netgame.state = 2;
    // The participant's own state is back at 0 here, so what shows or hides the timed text is the
    // netgame's state alone: 2 holds it back and 3 lets it through.
    hud_set_timed_text(0.0f, "%s", "not yet");
    frame_after(10);
    EXPECT_EQ(find("not yet"), nullptr);
    netgame.state = 3;
    hud_set_timed_text(0.0f, "%s", "in mission");
    frame_after(10);
    EXPECT_NE(find("in mission"), nullptr);
}

TEST_F(HudMessages, EmptyTextsAreIgnoredEverywhere)
{
    // An unchanged counter shows that the empty texts were turned away before any line was
    // requested, not just dropped on the way to the ring.
    const int requests = Hud_message_line_requests;
    hud_message_printf("%s", "");
    hud_message_printf_from(HUD_SOURCE_COMMAND, "%s", "");
    scrollback_add("", 0);
    scrollback_add(nullptr, 0);
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(scrollback_line_count(), 0);
    EXPECT_EQ(Hud_message_line_requests, requests);

    hud_set_timed_text(0.0f, "%s", "stays");
    // An empty text neither clears the timed text nor changes its duration: had the 1 second been
    // taken over, "stays" would be gone after the 5 seconds below.
    hud_set_timed_text(1.0f, "%s", "");
    frame_after(5000);
    EXPECT_NE(find("stays"), nullptr);
}

TEST_F(HudMessages, FormatsAreBoundedAndOutsideTextsStayArguments)
{
    // A ship name carrying conversion specifiers is printed as it is.
    hud_message_printf_from(HUD_SOURCE_TEAM_BASE, "%s: %s", "Evil %s%n%x", "hello");
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_STREQ(pending()[0].text, "Evil %s%n%x: hello");

    // A text longer than the formatting limit is cut there.
    hud_message_init();
    // The two stores have different limits. The scroll-back keeps the whole formatted text, while
    // the ring cuts it again to its shorter line length; each limit counts the terminating zero,
    // hence the minus 1 in both checks.
    const std::string huge(5000, 'y');
    hud_message_printf("%s", huge.c_str());
    const std::vector<scrollback_line> lines = scrollback();
    ASSERT_EQ(lines.size(), 1u);  // one unbreakable word
    EXPECT_EQ(std::string(lines[0].text).size(), (size_t)HUD_MESSAGE_FORMAT_LENGTH - 1);
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_EQ(std::string(pending()[0].text).size(), (size_t)HUD_MESSAGE_LINE_LENGTH - 1);
}

// ---------------------------------------------------------------- scroll-back

TEST_F(HudMessages, TheScrollBackKeeps499LinesAndRecyclesTheOldest)
{
    for (int i = 1; i <= 499; i++) {
        scrollback_add(("line " + std::to_string(i)).c_str(), 0);
    }
    EXPECT_EQ(scrollback_line_count(), 499);
    EXPECT_STREQ(scrollback().front().text, "line 1");
    scrollback_add("line 500", 0);
    scrollback_add("line 501", 3);
    const std::vector<scrollback_line> lines = scrollback();
    ASSERT_EQ(lines.size(), 499u);
    EXPECT_STREQ(lines.front().text, "line 3");
    EXPECT_STREQ(lines.back().text, "line 501");
    EXPECT_EQ(lines.back().source, 3);

    // The next mission starts with an empty list.
    hud_message_init();
    EXPECT_EQ(scrollback_line_count(), 0);
    scrollback_add("again", 0);
    EXPECT_EQ(scrollback_line_count(), 1);
}

TEST_F(HudMessages, ScrollBackLinesCarrySpacingUnderlineAndTheTimeOfTheFirstLine)
{
    timestamp_set_ticker(7777);
    std::string words;
    for (int i = 0; i < 30; i++) {
        words += "word" + std::to_string(i) + " ";
    }
    hud_message_printf_from(HUD_SOURCE_COMMAND, "Command: %s", words.c_str());
    hud_message_printf("short notice");
    const std::vector<scrollback_line> lines = scrollback();
    ASSERT_GE(lines.size(), 3u);
    // The notice takes exactly one line at the end, so the line before it closes the first
    // message: with 4 lines in all, the notice is at index 3 and this is 2.
    const size_t last_of_first = lines.size() - 2;
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_LE((int)std::string(lines[i].text).size() * CHAR_W, SCROLLBACK_LINE_WIDTH);
        EXPECT_EQ(lines[i].x, 0);
        const bool first = (i == 0 || i == last_of_first + 1);
        EXPECT_EQ(lines[i].time, first ? 7777 : 0);
        // The last line of a message is followed by a gap of 3, and lines within one message by 1,
        // which sets the messages apart in the list.
        EXPECT_EQ(lines[i].spacing, (i == last_of_first || i == lines.size() - 1) ? 3 : 1);
    }
    // The underline covers the speaker's name without the colon, 7 letters or 42 pixels, and
    // belongs to the first line only. A text without a speaker has none.
    EXPECT_EQ(lines[0].underline_width, 7 * CHAR_W);  // "Command"
    EXPECT_EQ(lines[1].underline_width, 0);
    EXPECT_EQ(lines.back().underline_width, 0);
    EXPECT_STREQ(lines.back().text, "short notice");
    EXPECT_EQ(lines[0].source, HUD_SOURCE_COMMAND);
    EXPECT_EQ(lines.back().source, HUD_SOURCE_COMPUTER);
}

TEST_F(HudMessages, ScrollBackColoursFollowTheSourceAndTheTeam)
{
    struct colour_case {
        int source;
        int r, g, b;
    };
    const colour_case cases[] = {
        {HUD_SOURCE_COMPUTER, 105, 105, 105}, {HUD_SOURCE_TRAINING, 185, 185, 255}, {3, 255, 255, 255},
        {4, 255, 255, 255},                   {5, 255, 255, 255},                   {HUD_SOURCE_COMMAND, 255, 255, 255},
        {HUD_SOURCE_NETPLAYER, 105, 105, 105},
    };
    for (const colour_case &c : cases) {
        const color *col = scrollback_source_color(c.source);
        ASSERT_NE(col, nullptr) << c.source;
        EXPECT_EQ(col->red, c.r) << c.source;
        EXPECT_EQ(col->green, c.g) << c.source;
        EXPECT_EQ(col->blue, c.b) << c.source;
    }
    // A hidden source has no colour at all, so a caller has to expect null here.
    EXPECT_EQ(scrollback_source_color(HUD_SOURCE_HIDDEN), nullptr);

    // A ship's source takes the colour its team shows to the player's team:
    // two teams the player sees differently give different colours, and the
    // same as the IFF's own answer.
    ASSERT_GE(Num_iffs, 2);
    EXPECT_EQ(hud_message_source_for_team(1), 9);
    for (int team = 0; team < 2; team++) {
        const color *col = scrollback_source_color(hud_message_source_for_team(team));
        const color *want = iff_get_color_by_team(team, Player_ship->team, 0);
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->red, want->red);
        EXPECT_EQ(col->green, want->green);
        EXPECT_EQ(col->blue, want->blue);
    }
    const color *ours = scrollback_source_color(hud_message_source_for_team(0));
    const color *theirs = scrollback_source_color(hud_message_source_for_team(1));
    // Without this the loop above would prove little: if both teams shared one colour, mixing them
    // up would go unnoticed.
    EXPECT_FALSE(ours->red == theirs->red && ours->green == theirs->green && ours->blue == theirs->blue);
}

// ---------------------------------------------------------------- timed text

TEST_F(HudMessages, TimedTextForeverTimedAndCleared)
{
    // The timed text sits 38 pixels below the window's top: three rows of 10 and a gap of 8.
    const int y = Hud_message_window_y + 3 * FONT_H + 8;
    hud_set_timed_text(0.0f, "%s", "forever");
    frame_after(10);
    ASSERT_NE(find("forever"), nullptr);
    EXPECT_EQ(find("forever")->y, y);
    EXPECT_EQ(find("forever")->x, gr_line_center_x("forever"));
    // A duration of 0 means no end, so the text is still there after ten minutes.
    frame_after(600000);
    EXPECT_NE(find("forever"), nullptr);

    hud_set_timed_text(2.0f, "Viewing %s", "from self");
    // The duration runs from the moment the text is set, not from its first drawing: 2 seconds
    // show it at 1999 ms and end it at 2000. This differs from the message window, where a line's
    // time starts when it enters.
    frame_after(1999);
    EXPECT_NE(find("Viewing from self"), nullptr);
    EXPECT_EQ(find("forever"), nullptr);  // replaced
    frame_after(1);
    EXPECT_EQ(find("Viewing from self"), nullptr);

    // Timed text has its own limit and keeps the first 255 of these 400 characters.
    hud_set_timed_text(0.0f, "%s", std::string(400, 'z').c_str());
    frame_after(10);
    EXPECT_NE(find(std::string(255, 'z')), nullptr);
    // A text that never ends still ends with the level.
    hud_message_init();
    frame_after(10);
    EXPECT_TRUE(recording_renderer::texts().empty());
}

}  // namespace
