// The chat box headless: its bundled art in a game tree, keys and clicks
// through SDL's dummy video, the test's clock, and what it draws read back
// from the recording renderer.

#include "network/chatbox.h"
#include "network/chatbox_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "network/multi.h"
#include "network/multiutil.h"
#include "network/multiui.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "support/chatbox_art.h"
#include "support/recording_renderer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using uitest::Input;

// A line of the chat box as drawn.
struct ShownLine {
    std::string text;
    int x, y;
    int r, g, b;
};

SDLKey key_of(char c)
{
    if (c >= 'a' && c <= 'z') {
        return (SDLKey)(SDLK_a + (c - 'a'));
    }
    if (c >= '0' && c <= '9') {
        return (SDLKey)(SDLK_0 + (c - '0'));
    }
    switch (c) {
    case ' ': return SDLK_SPACE;
    case '.': return SDLK_PERIOD;
    case ',': return SDLK_COMMA;
    case '`': return SDLK_BACKQUOTE;
    default: return SDLK_UNKNOWN;
    }
}

std::string bitmap_name(int handle)
{
    char name[MAX_FILENAME_LEN] = {};
    bm_get_filename(handle, name);
    const std::string full = name;
    return full.substr(0, full.find('.'));
}

class ChatboxTest : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        testutil::copy_chatbox_art(game());
        rescan();
        bm_init();
        font_close();
        game_mode = GM_MULTIPLAYER;
        netgame = netgame_info();
        const char *const names[3] = {"Wren", "Tarn", "Osprey"};
        for (int i = 0; i < 3; i++) {
            net_players[i] = net_player();
            net_players[i].flags = NPF_CONNECTED;
            net_players[i].pilot = &pilots_[i];
            strcpy(pilots_[i].callsign, names[i]);
        }
        net_players[0].flags |= NPF_SERVER | NPF_HOST;
        local_net_player = &net_players[0];
    }
    void TearDown() override
    {
        chatbox_destroy();
        for (net_player &np : net_players) {
            np = net_player();
        }
        local_net_player = nullptr;
        netgame = netgame_info();
        game_mode = GM_NORMAL;
        UiSoundTest::TearDown();
    }

    void use_1024()
    {
        gr_init_screen(GR_1024, GR_STUB, 1024, 768);
        recording_renderer::install();
    }

    // One frame of the screen's input as a screen runs it: the chat box
    // first. Returns the key left over.
    int chat_frame(const Input &in)
    {
        ui_.queue(in);
        return chatbox_handle_input(-1);
    }
    void type(const std::string &text)
    {
        for (char c : text) {
            chat_frame(uitest::key_in(key_of(c)));
        }
    }
    void say(const std::string &text)
    {
        type(text);
        chat_frame(uitest::key_in(SDLK_RETURN));
    }
    void click(int x, int y)
    {
        for (const Input &in : uitest::click_frames(x, y)) {
            chat_frame(in);
        }
    }

    // The chat lines one draw shows, top first (the input box's text, drawn
    // inside its own clip, is left out).
    std::vector<ShownLine> shown()
    {
        recording_renderer::clear();
        chatbox_draw();
        std::vector<ShownLine> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            if (t.x >= Chatbox.layout.text_x) {
                out.push_back({t.text, t.x, t.y, t.r, t.g, t.b});
            }
        }
        return out;
    }
    std::vector<std::string> shown_texts()
    {
        std::vector<std::string> out;
        for (const ShownLine &l : shown()) {
            out.push_back(l.text);
        }
        return out;
    }
    // What the input box shows: the text drawn inside its clip.
    std::string input_text()
    {
        recording_renderer::clear();
        chatbox_draw();
        bool inside = false;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_clip") {
                inside = (int)c.args[0] == Chatbox.layout.input_x - 1 && (int)c.args[1] == Chatbox.layout.input_y - 1;
            } else if (c.name == "gf_reset_clip") {
                inside = false;
            } else if (c.name == "gf_string" && inside) {
                return c.text;
            }
        }
        return "";
    }
    // The picture one draw puts up under the lines, "" none.
    std::string first_picture()
    {
        recording_renderer::clear();
        chatbox_draw();
        const recorded_call *set = nullptr;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                break;
            }
            if (c.name == "gf_set_bitmap") {
                set = &c;
                break;
            }
        }
        return set ? bitmap_name((int)set->args[0]) : "";
    }
    std::vector<std::string> history() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Chatbox.history_count; i++) {
            out.push_back(Chatbox.history[i]);
        }
        return out;
    }
    static int text_width(const std::string &text)
    {
        gr_set_font(font_load_and_select("font01.bf"));
        int w = 0;
        gr_get_string_size(&w, nullptr, text.c_str());
        return w;
    }
    void add_numbered(int from, int to, int player)
    {
        for (int i = from; i < to; i++) {
            chatbox_add_line(("line " + std::to_string(i)).c_str(), player, 0);
        }
    }

    player pilots_[3];
};

// Each layout at each resolution: where its lines start, how many show,
// the background it puts up and where it takes typed text.
TEST_F(ChatboxTest, EachLayoutShowsItsLinesWhereItsTableSays)
{
    struct Case {
        int flags;
        bool high;
        int text_x, text_y, visible;
        const char *background;  // "" none
        int input_x, input_y;
    };
    const Case cases[] = {
        {CHATBOX_LAYOUT_SCREENS, false, 214, 13, 7, "Chatbox", 204, 100},
        {CHATBOX_LAYOUT_SCREENS, true, 333, 22, 12, "2_Chatbox", 328, 163},
        {CHATBOX_LAYOUT_CLIENT_SETUP, false, 214, 13, 32, "ChatboxBig", 204, 352},
        {CHATBOX_LAYOUT_CLIENT_SETUP, true, 333, 22, 51, "2_ChatboxBig", 328, 565},
        {CHATBOX_LAYOUT_PAUSED, false, 121, 149, 17, "", 106, 328},
        {CHATBOX_LAYOUT_PAUSED, true, 183, 244, 26, "", 165, 525},
        {CHATBOX_FLAG_DRAW_BOX, false, 121, 149, 17, "MPPause", 106, 328},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + (c.high ? " at 1024x768" : " at 640x480"));
        if (c.high) {
            use_1024();
        }
        ASSERT_EQ(chatbox_open(c.flags), 0);
        add_numbered(0, 60, 1);
        const std::vector<ShownLine> lines = shown();
        ASSERT_EQ((int)lines.size(), c.visible);
        for (int row = 0; row < c.visible; row++) {
            EXPECT_EQ(lines[row].x, c.text_x);
            EXPECT_EQ(lines[row].y, c.text_y + 10 * row);
        }
        // A remote line keeps the newest at the bottom.
        EXPECT_EQ(lines.back().text, "line 59");
        EXPECT_EQ(first_picture(), c.background);
        type("abc");
        EXPECT_EQ(input_text(), "abc");
        chatbox_destroy();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        recording_renderer::install();
    }
}

TEST_F(ChatboxTest, ASecondOpenIsRefusedAndTheOpenBoxKeepsItsLines)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_CLIENT_SETUP), 0);
    chatbox_add_line("still here", 1, 0);
    say("typed");
    EXPECT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), -1);
    EXPECT_EQ(Chatbox.flags, CHATBOX_LAYOUT_CLIENT_SETUP);
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{"still here", "Wren: typed"}));
    EXPECT_EQ(history(), std::vector<std::string>{"typed"});

    // Destroying empties it; the next open starts empty.
    chatbox_destroy();
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_TRUE(history().empty());
}

TEST_F(ChatboxTest, AMissingBackgroundLeavesTheBoxClosedAndEveryCallDoesNothing)
{
    for (const char *name : {"Chatbox", "ChatboxBig", "MPPause"}) {
        SCOPED_TRACE(name);
        const std::string path = game() + "/data/interface/" + name + ".pcx";
        const std::string kept = path + ".kept";
        std::filesystem::rename(path, kept);
        rescan();
        EXPECT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), -1);
        EXPECT_EQ(Chatbox.open, 0);
        chatbox_add_line("nobody reads this", 1, 1);
        EXPECT_EQ(chatbox_handle_input(KEY_A), KEY_A);
        EXPECT_EQ(chatbox_scroll_up(), 0);
        recording_renderer::clear();
        chatbox_draw();
        EXPECT_TRUE(recording_renderer::calls().empty());
        std::filesystem::rename(kept, path);
        rescan();
    }
    // The pause screen's layout loads no background and opens all the same.
    std::filesystem::remove(game() + "/data/interface/Chatbox.pcx");
    rescan();
    EXPECT_EQ(chatbox_open(CHATBOX_LAYOUT_PAUSED), 0);
}

// The sender's name in front, "<SERVER>" for a standalone server, the text
// alone without the sender; each in the author's colour; texts are shown as
// they are.
TEST_F(ChatboxTest, LinesNameTheirSenderAndTakeTheSendersColour)
{
    static const int colours[12][3] = {
        {105, 105, 105}, {255, 255, 255}, {185, 185, 255}, {126, 6, 6},     {200, 0, 0},     {93, 93, 128},
        {50, 190, 50},   {185, 185, 255}, {113, 184, 124}, {162, 210, 162}, {190, 228, 190}, {228, 190, 190},
    };
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_CLIENT_SETUP), 0);
    for (int i = 3; i < 12; i++) {
        net_players[i].flags = NPF_CONNECTED;
        net_players[i].pilot = &pilots_[2];
    }
    for (int i = 0; i < 12; i++) {
        chatbox_add_line(("colour " + std::to_string(i)).c_str(), i, 0);
    }
    chatbox_add_line("hello", 1, 1);
    net_players[2].flags = NPF_CONNECTED | NPF_SERVER;
    chatbox_add_line("going down", 2, 1);
    chatbox_add_line("%s%n%d", 1, 1);
    chatbox_add_line("not a player", 12, 0);
    chatbox_add_line("not a player", -1, 0);

    const std::vector<ShownLine> lines = shown();
    ASSERT_EQ(lines.size(), 15u);
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].text, "colour " + std::to_string(i));
        EXPECT_EQ(lines[i].r, colours[i][0]);
        EXPECT_EQ(lines[i].g, colours[i][1]);
        EXPECT_EQ(lines[i].b, colours[i][2]);
    }
    EXPECT_EQ(lines[12].text, "Tarn: hello");
    EXPECT_EQ(lines[13].text, "<SERVER> going down");
    EXPECT_EQ(lines[14].text, "Tarn: %s%n%d");
}

// A long message wraps at the text width, its continuation lines 20 pixels
// in, in four lines at most; what does not fit is dropped.
TEST_F(ChatboxTest, ALongMessageWrapsIntoFourLinesAtMostAndLosesItsRest)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_CLIENT_SETUP), 0);
    std::vector<std::string> words;
    std::string message;
    for (int i = 10; i < 99; i++) {
        words.push_back("w" + std::to_string(i));
        message += (message.empty() ? "" : " ") + words.back();
    }
    chatbox_add_line(message.c_str(), 1, 1);
    chatbox_add_line("two words", 1, 0);

    const std::vector<ShownLine> lines = shown();
    ASSERT_EQ(lines.size(), 5u);
    std::string joined;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].x, 214 + (i == 0 ? 0 : 20));
        EXPECT_LE(text_width(lines[i].text), i == 0 ? 392 : 372);
        joined += (i == 0 ? "" : " ") + lines[i].text;
    }
    // The lines are the message's first words, in order, and not all of it.
    const std::string full = "Tarn: " + message;
    EXPECT_EQ(full.compare(0, joined.size(), joined), 0) << joined;
    EXPECT_LT(joined.size(), full.size());
    EXPECT_EQ(full[joined.size()], ' ') << "cut between words";
    EXPECT_EQ(lines[4].text, "two words");
    EXPECT_EQ(lines[4].x, 214);
}

// The 61st line overwrites the oldest; scrolling up stops at the oldest
// line left.
TEST_F(ChatboxTest, TheRingKeepsTheLastSixtyLinesAndScrollingStopsAtTheOldest)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 61, 1);
    EXPECT_EQ(Chatbox.count, 60);
    int moves = 0;
    while (chatbox_scroll_up()) {
        moves++;
        ASSERT_LT(moves, 100);
    }
    EXPECT_EQ(moves, 60 - 7);
    std::vector<std::string> lines = shown_texts();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "line 1");

    // And down again as far as the newest line.
    moves = 0;
    while (chatbox_scroll_down()) {
        moves++;
        ASSERT_LT(moves, 100);
    }
    EXPECT_EQ(moves, 60 - 7);
    EXPECT_EQ(shown_texts().back(), "line 60");
}

TEST_F(ChatboxTest, NothingScrollsWhileEveryLineShows)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 7, 1);
    EXPECT_EQ(chatbox_scroll_up(), 0);
    EXPECT_EQ(chatbox_scroll_down(), 0);
    EXPECT_EQ(shown_texts().front(), "line 0");
}

// The local player's line brings the newest lines back into view; somebody
// else's moves a view scrolled back by one line only.
TEST_F(ChatboxTest, ALocalLineScrollsToTheNewestARemoteOneMovesTheViewByOne)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 20, 1);
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(chatbox_scroll_up(), 1);
    }
    EXPECT_EQ(shown_texts().front(), "line 8");

    chatbox_add_line("from Tarn", 1, 0);
    std::vector<std::string> lines = shown_texts();
    EXPECT_EQ(lines.front(), "line 9");
    EXPECT_EQ(lines.back(), "line 15");

    chatbox_add_line("from me", 0, 0);
    lines = shown_texts();
    EXPECT_EQ(lines.front(), "line 15");
    EXPECT_EQ(lines.back(), "from me");
}

// Enter sends the typed line: it is remembered, shown as the local
// player's line and the box is emptied. An empty line sends nothing.
TEST_F(ChatboxTest, EnterSendsTheTypedLineAndAnEmptyOneSendsNothing)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    chat_frame(uitest::key_in(SDLK_RETURN));
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_TRUE(history().empty());

    // The characters the chat keys use are refused.
    say("hi `there");
    const std::vector<ShownLine> lines = shown();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Wren: hi there");
    EXPECT_EQ(lines[0].r, 105) << "the local player's colour (slot 0)";
    EXPECT_EQ(input_text(), "");
    EXPECT_EQ(history(), std::vector<std::string>{"hi there"});
}

TEST_F(ChatboxTest, TheHistoryKeepsTenLinesOnceEachAndUpAndDownBrowseIt)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    // With nothing sent the arrows do nothing, and are still taken.
    EXPECT_EQ(chatbox_handle_input(KEY_UP), 0);
    EXPECT_EQ(chatbox_handle_input(KEY_DOWN), 0);
    EXPECT_EQ(input_text(), "");

    say("first");
    say("first");
    say("second");
    EXPECT_EQ(history(), (std::vector<std::string>{"second", "first"}));

    struct Step {
        SDLKey key;
        const char *shows;
    };
    const Step steps[] = {{SDLK_UP, "second"},  {SDLK_UP, "first"}, {SDLK_UP, "first"},
                          {SDLK_DOWN, "second"}, {SDLK_DOWN, ""},    {SDLK_DOWN, ""},
                          {SDLK_UP, "second"},  {SDLK_DOWN, ""}};
    for (const Step &s : steps) {
        EXPECT_EQ(chat_frame(uitest::key_in(s.key)), 0);
        EXPECT_EQ(input_text(), s.shows);
    }

    // Sending resets the browse; an eleventh line pushes out the oldest.
    for (int i = 0; i < 10; i++) {
        say("m" + std::to_string(i));
    }
    ASSERT_EQ(history().size(), 10u);
    EXPECT_EQ(history().front(), "m9");
    EXPECT_EQ(history().back(), "m0");
    EXPECT_EQ(chat_frame(uitest::key_in(SDLK_UP)), 0);
    EXPECT_EQ(input_text(), "m9");
}

// Escape empties a typed line; on an empty one it is the screen's key.
TEST_F(ChatboxTest, EscapeEmptiesTheTypedLineAndIsTheScreensOnAnEmptyOne)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_PAUSED), 0);
    EXPECT_EQ(chat_frame(uitest::key_in(SDLK_ESCAPE)), KEY_ESC);
    type("ab");
    EXPECT_EQ(chat_frame(uitest::key_in(SDLK_ESCAPE)), 0);
    EXPECT_EQ(input_text(), "");
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(chat_frame(uitest::key_in(SDLK_ESCAPE)), KEY_ESC);
}

// Typing past the box's width sends the text up to its last blank and
// keeps the word being typed; a line without a blank goes whole.
TEST_F(ChatboxTest, TypingPastTheWidthSendsUpToTheLastBlank)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    std::string typed;
    for (int i = 0; history().empty(); i++) {
        ASSERT_LT(i, 125) << "never sent";
        const char c = (i % 4 == 3) ? ' ' : (char)('a' + i % 26);
        typed += c;
        type(std::string(1, c));
    }
    const size_t blank = typed.find_last_of(' ');
    ASSERT_NE(blank, std::string::npos);
    EXPECT_GE(text_width(typed), 371 - 25);
    EXPECT_LT(text_width(typed.substr(0, typed.size() - 1)), 371 - 25);
    EXPECT_EQ(history(), std::vector<std::string>{typed.substr(0, blank)});
    EXPECT_EQ(input_text(), typed.substr(blank + 1));
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Wren: " + typed.substr(0, blank)});

    chatbox_destroy();
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    typed.clear();
    for (int i = 0; history().empty(); i++) {
        ASSERT_LT(i, 125) << "never sent";
        typed += 'm';
        type("m");
    }
    EXPECT_EQ(history(), std::vector<std::string>{typed});
    EXPECT_EQ(input_text(), "");
}

// Where the width allows more, a line is sent at 124 characters.
TEST_F(ChatboxTest, ALineIsSentAtTheCharacterLimit)
{
    use_1024();
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    ASSERT_LT(text_width(std::string(125, 'i')), 591 - 25) << "the font's i is too wide for this test";
    type(std::string(124, 'i'));
    EXPECT_TRUE(history().empty());
    type("i");
    EXPECT_EQ(history(), std::vector<std::string>{std::string(124, 'i')});
    EXPECT_EQ(input_text(), "");
}

// The buttons: scrolling by one line per click, the size button switching
// between the small and the big layout with interface sound 0.
TEST_F(ChatboxTest, TheButtonsScrollAndSwitchTheSize)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 20, 1);
    EXPECT_EQ(shown_texts().front(), "line 13");
    click(625, 20);
    EXPECT_EQ(shown_texts().front(), "line 12");
    click(625, 56);
    EXPECT_EQ(shown_texts().front(), "line 13");

    const int before = Snds_iface_handle[0];
    click(620, 84);
    EXPECT_NE(Snds_iface_handle[0], before) << "interface sound 0";
    EXPECT_TRUE(Chatbox.flags & CHATBOX_FLAG_BIG);
    EXPECT_FALSE(Chatbox.flags & CHATBOX_FLAG_SMALL);
    std::vector<std::string> lines = shown_texts();
    EXPECT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(first_picture(), "ChatboxBig");
    // The typed line now goes in the big layout's input box.
    type("x");
    EXPECT_EQ(input_text(), "x");

    click(620, 84);
    EXPECT_TRUE(Chatbox.flags & CHATBOX_FLAG_SMALL);
    lines = shown_texts();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "line 13");
    EXPECT_EQ(first_picture(), "Chatbox");
}

TEST_F(ChatboxTest, AHeldScrollButtonRepeats)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 40, 1);
    chat_frame(uitest::at(625, 20));
    chat_frame(uitest::press_at(625, 20));
    for (int i = 0; i < 10; i++) {
        chat_frame(uitest::at(625, 20, 100));
    }
    chat_frame(uitest::release_at(625, 20));
    const std::string front = shown_texts().front();
    EXPECT_LT(std::stoi(front.substr(5)), 33 - 3) << front;
}

// Entering a multiplayer state resets the network core's timers, the chat
// buttons' among them: a held button stops repeating until pressed again.
TEST_F(ChatboxTest, EnteringAMultiplayerStateStopsAHeldButtonsRepeat)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 40, 1);
    chat_frame(uitest::at(625, 20));
    chat_frame(uitest::press_at(625, 20));
    EXPECT_EQ(shown_texts().front(), "line 32");
    multi_clear_state_timers();
    for (int i = 0; i < 10; i++) {
        chat_frame(uitest::at(625, 20, 100));
    }
    EXPECT_EQ(shown_texts().front(), "line 32");
    chat_frame(uitest::release_at(625, 20));
}

// Growing shows as many of the older lines as the big box holds; shrinking
// keeps the newest in view.
TEST_F(ChatboxTest, GrowAndShrinkKeepTheNewestLinesInView)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    add_numbered(0, 50, 1);
    chatbox_shrink();
    EXPECT_TRUE(Chatbox.flags & CHATBOX_FLAG_SMALL) << "shrink does nothing to a small box";
    chatbox_grow();
    std::vector<std::string> lines = shown_texts();
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines.front(), "line 18");
    EXPECT_EQ(lines.back(), "line 49");
    chatbox_grow();
    EXPECT_EQ(shown_texts().front(), "line 18") << "grow does nothing to a big box";
    chatbox_shrink();
    lines = shown_texts();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "line 43");
}

// A chat line that reaches the network core outside a mission lands in the
// chat box.
TEST_F(ChatboxTest, AChatLineReceivedOutsideAMissionLandsInTheChatBox)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    multi_show_chat_line("ready when you are", 1, 1);
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Tarn: ready when you are"});
}

// In a team game each line carries its author's team icon left of the text.
TEST_F(ChatboxTest, ATeamGameMarksEachLineWithItsAuthorsTeam)
{
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    int icons[MULTI_NUM_COMMON_ICONS];
    std::copy(std::begin(Multi_common_icons), std::end(Multi_common_icons), icons);
    // Any loaded pictures serve as the icons.
    Multi_common_icons[MICON_TEAM0] = bm_load("CHB_000000");
    Multi_common_icons[MICON_TEAM0_SELECT] = bm_load("CHB_000001");
    Multi_common_icons[MICON_TEAM1] = bm_load("CHB_010000");
    Multi_common_icons[MICON_TEAM1_SELECT] = bm_load("CHB_010001");
    netgame.type_flags = NG_TYPE_TEAM;
    net_players[0].team = 0;
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    net_players[1].team = 1;
    net_players[2].team = 0;
    chatbox_add_line("a", 0, 0);
    chatbox_add_line("b", 1, 0);
    chatbox_add_line("c", 2, 0);

    recording_renderer::clear();
    chatbox_draw();
    std::vector<std::string> pictures;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap") {
            pictures.push_back(bitmap_name((int)c.args[0]));
        }
    }
    ASSERT_GE(pictures.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(pictures.begin(), pictures.begin() + 4),
              (std::vector<std::string>{"Chatbox", "CHB_000001", "CHB_010000", "CHB_000000"}));
    for (int i : {MICON_TEAM0, MICON_TEAM0_SELECT, MICON_TEAM1, MICON_TEAM1_SELECT}) {
        bm_release(Multi_common_icons[i]);
    }
    std::copy(std::begin(icons), std::end(icons), Multi_common_icons);
}

// Clearing keeps the box open but forgets its lines and history; the focus
// calls move the input box's focus, and do nothing without an open box.
TEST_F(ChatboxTest, ClearingEmptiesLinesAndHistoryAndTheFocusFollowsTheCalls)
{
    chatbox_clear();
    chatbox_set_focus();
    EXPECT_EQ(chatbox_has_focus(), 0);

    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
    say("sent");
    add_numbered(0, 3, 1);
    ASSERT_FALSE(shown_texts().empty());
    chatbox_clear();
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(Chatbox.count, 0);
    EXPECT_EQ(Chatbox.open, 1);

    EXPECT_EQ(chatbox_has_focus(), 1) << "the input box takes the focus when opened";
    chatbox_clear_focus();
    EXPECT_EQ(chatbox_has_focus(), 0);
    chatbox_set_focus();
    EXPECT_EQ(chatbox_has_focus(), 1);
    say("again");
    EXPECT_EQ(history(), std::vector<std::string>{"again"});
}

}  // namespace
