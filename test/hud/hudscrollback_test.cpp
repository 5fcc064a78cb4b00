// The mission log scroll-back screen headless: the scroll-back list filled
// through the HUD messages, the mission log's events, scripted keys on the
// dummy video, the interface sounds on OpenAL's null output and the
// recording renderer for what is drawn.

#include "hud/hudscrollback.h"
#include "hud/hudscrollback_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "hud/hudconfigtables.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "mission/missionlog.h"
#include "network/multi.h"
#include "sound/audiostr.h"
#include "support/recording_renderer.h"

#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

using namespace uitest;

namespace {

// The pixel layout the tests expect, written out as numbers so that a change of the screen's
// geometry shows up as a failure. TIME_X up to TEXT_X bounds the time column.
const int LIST_HEIGHT = 269;  // 640x480
const int LIST_TOP = 60;
const int TEXT_X = 108;
const int TIME_X = 46;

// Each test fills the message list or the mission log, picks a tab in Scrollback_mode, calls
// open() and then checks the Scrollback_ globals or what a frame drew. The mode has to be set
// before open(), because the height and the starting offset are checked right after it for that
// tab.
class ScrollbackScreen : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        bm_init();
        gameseq_init();
        game_mode = GM_NORMAL;
        mission_time = 0;
        timestamp_set_ticker(1000);
        hud_message_init();
        mission_log_init();
        // The tab and the offset are globals that outlive a visit to the screen, so they are put
        // back here to keep one test from deciding where the next one starts.
        Scrollback_mode = SCROLLBACK_MODE_OBJECTIVES;
        Scrollback_offset = 0;
    }
    void TearDown() override
    {
        // Still true when a test ends without close(), including one that a failed ASSERT cut
        // short.
        if (open_) {
            scrollback_screen_close();
        }
        scrollback_free_texts();
        hud_message_init();
        mission_log_init();
        gameseq_init();
        UiSoundTest::TearDown();
    }

    void open()
    {
        scrollback_screen_init();
        // Set before the assertion below, so that TearDown() closes the screen even if the font
        // height turns out to be 0.
        open_ = true;
        h_ = gr_get_font_height();
        ASSERT_GT(h_, 0);
    }
    void close()
    {
        scrollback_screen_close();
        open_ = false;
    }
    void frame(const Input &in)
    {
        ui_.queue(in);
        // The modifiers are set by hand for the length of this one frame and released after it, so
        // a Shift or Ctrl never carries over into the next scripted key.
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        scrollback_screen_frame((float)in.dt_ms / 1000.0f);
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = 0;
    }
    // The interface sounds (9 and 10) that fn started.
    template <class Fn>
    std::vector<int> sounds(Fn fn)
    {
        // A sound counts as started when its stored handle differs after fn. The result lists 9
        // before 10 whatever order they were played in, and is empty if neither handle changed.
        const int before9 = Snds_iface_handle[9], before10 = Snds_iface_handle[10];
        fn();
        std::vector<int> heard;
        if (Snds_iface_handle[9] != before9) {
            heard.push_back(9);
        }
        if (Snds_iface_handle[10] != before10) {
            heard.push_back(10);
        }
        return heard;
    }
    // The events posted on the current level, which are then dropped.
    std::vector<int> take_events()
    {
        std::vector<int> out;
        const gameseq_level *lv = gameseq_get_level(0);
        // The queue is a ring: head equal to tail means empty, and the index wraps at
        // GS_QUEUE_SIZE, so a head on the last slot with a tail of 1 gives the last slot and then
        // slot 0. The events are copied out before gameseq_init() empties the queue.
        for (int i = lv->head; i != lv->tail; i = (i + 1) % GS_QUEUE_SIZE) {
            out.push_back(lv->events[i]);
        }
        gameseq_init();
        return out;
    }
    // n one-line messages from the computer, "line 0" .. "line n-1",
    // printed as the game prints them.
    void add_messages(int n)
    {
        for (int i = 0; i < n; i++) {
            hud_message_printf("line %d", i);
        }
    }
    // The texts drawn by one frame.
    std::vector<DrawnText> frame_texts()
    {
        return texts_drawn_by([this]() { frame(wait(10)); });
    }
    bool drawn(const std::vector<DrawnText> &texts, const std::string &text)
    {
        for (const DrawnText &t : texts) {
            if (t.text == text) {
                return true;
            }
        }
        return false;
    }
    // The smallest offset k for which the lines k .. n-1 of equal height
    // h + 3 (3 pixels below each message, none below the last) stack within
    // the list height.
    int expected_max(int n) const
    {
        // Works the limit out by counting, apart from scrollback_max_offset(), and needs h_ from
        // an earlier open(). With h_ = 10 and n = 40, 21 lines take 21 * 13 - 3 = 270 pixels and
        // 20 take 257, so k stops at 20. An empty list gives 0.
        int k = 0;
        while (n - k > 0 && (n - k) * (h_ + 3) - 3 > LIST_HEIGHT) {
            k++;
        }
        return k;
    }

    bool open_ = false;
    // Font height in pixels; 0 until the first open() has measured it.
    int h_ = 0;
};

TEST_F(ScrollbackScreen, HeightsAndLargestOffsetOfTheMessagesTab)
{
    // Opened once only to get h_, which the number of fitting lines depends on.
    open();
    close();
    const int fits = (LIST_HEIGHT + 3) / (h_ + 3);  // one-line messages filling the list exactly or less
    // The counts sit around the edge where scrolling begins: empty, one line, just fitting, then
    // one and two lines too many.
    for (int n : {0, 1, fits, fits + 1, fits + 2, 60}) {
        SCOPED_TRACE(n);
        // Drops the messages of the previous round, so that the list holds exactly n.
        hud_message_init();
        add_messages(n);
        Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
        open();
        // The empty list needs its own case, as the formula would give -3 for it.
        EXPECT_EQ(Scrollback_total_height, n ? n * (h_ + 3) - 3 : 0);
        EXPECT_EQ(scrollback_max_offset(), expected_max(n));
        EXPECT_EQ(Scrollback_offset, expected_max(n));
        if (n <= fits) {
            EXPECT_EQ(scrollback_max_offset(), 0);
        }
        // Opened at the end: the newest line is on screen.
        if (n > 0) {
            EXPECT_TRUE(drawn(frame_texts(), "line " + std::to_string(n - 1)));
        }
        close();
    }
}

TEST_F(ScrollbackScreen, HiddenSourceLinesAreNeitherShownNorCounted)
{
    add_messages(3);
    hud_message_printf_from(HUD_SOURCE_HIDDEN, "secret %s", "one");
    add_messages(2);
    hud_message_printf_from(HUD_SOURCE_HIDDEN, "secret %s", "two");
    Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
    open();
    // Seven messages were printed but only five count, and the hidden one at the very end adds no
    // gap either.
    EXPECT_EQ(Scrollback_total_height, 5 * (h_ + 3) - 3);
    const std::vector<DrawnText> texts = frame_texts();
    EXPECT_FALSE(drawn(texts, "secret one"));
    EXPECT_FALSE(drawn(texts, "secret two"));
    EXPECT_TRUE(drawn(texts, "line 1"));
    // The line after the hidden one follows its predecessor directly.
    int y0 = -1, y1 = -1;
    for (const DrawnText &t : texts) {
        if (t.text == "line 2") {
            y0 = t.y;
        }
        if (t.text == "line 0" && y1 < 0 && t.y > y0 && y0 >= 0) {
            y1 = t.y;
        }
    }
    EXPECT_EQ(y0, LIST_TOP + 2 * (h_ + 3));
    EXPECT_EQ(y1, LIST_TOP + 3 * (h_ + 3));
}

// A printed message longer than the list's width takes two lines, one
// pixel apart, and the 3 pixels below the message come after the second.
TEST_F(ScrollbackScreen, ALongPrintedMessageTakesTwoCloseLines)
{
    open();
    close();
    std::string text;
    int w = 0, h = 0;
    // Stops at the first length that is wider than the list, so the text spills over by no more
    // than one repeat of the words.
    while (w <= SCROLLBACK_LINE_WIDTH) {
        text += "wide words ";
        gr_get_string_size(&w, &h, text.c_str());
    }
    hud_message_printf("first");
    hud_message_printf("%s", text.c_str());
    hud_message_printf("last");
    // Checked before the screen is opened again: the long message already counts as two lines by
    // then.
    EXPECT_EQ(scrollback_line_count(), 4);
    Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
    open();
    // In order: "first" with its gap, the upper half of the long message with 1 pixel, the lower
    // half with the full gap, and "last" without one. With h_ = 10 that is 13 + 11 + 13 + 10 = 47.
    EXPECT_EQ(Scrollback_total_height, (h_ + 3) + (h_ + 1) + (h_ + 3) + h_);
    int y_last = -1;
    for (const DrawnText &t : frame_texts()) {
        if (t.text == "last") {
            y_last = t.y;
        }
    }
    EXPECT_EQ(y_last, LIST_TOP + 3 * h_ + 7);
}

TEST_F(ScrollbackScreen, LineScrollingStepsAndRefusesAtTheEnds)
{
    add_messages(40);
    Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
    open();
    const int max = expected_max(40);
    ASSERT_EQ(Scrollback_offset, max);
    // Argument 0 scrolls down and 1 scrolls up, towards offset 0. Sound 9 goes with a step taken,
    // sound 10 with one refused.
    EXPECT_EQ(sounds([]() { scrollback_scroll_line(0); }), std::vector<int>{10});
    EXPECT_EQ(Scrollback_offset, max);
    EXPECT_EQ(sounds([]() { scrollback_scroll_line(1); }), std::vector<int>{9});
    EXPECT_EQ(Scrollback_offset, max - 1);
    // The up arrow is the hotkey of the line-up button.
    frame(key_in(SDLK_UP));
    // The idle frame belongs to the check: key press and idle frame together must move the list by
    // exactly one line.
    frame(wait(10));
    EXPECT_EQ(Scrollback_offset, max - 2);
    frame(key_in(SDLK_DOWN));
    frame(wait(10));
    EXPECT_EQ(Scrollback_offset, max - 1);
    Scrollback_offset = 0;
    EXPECT_EQ(sounds([]() { scrollback_scroll_line(1); }), std::vector<int>{10});
    EXPECT_EQ(Scrollback_offset, 0);
    // The top line is the first message once scrolled to the start.
    const std::vector<DrawnText> texts = frame_texts();
    EXPECT_TRUE(drawn(texts, "line 0"));
    EXPECT_FALSE(drawn(texts, "line 39"));
}

TEST_F(ScrollbackScreen, AShortListRefusesEveryDownwardScroll)
{
    add_messages(3);
    Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
    open();
    EXPECT_EQ(Scrollback_offset, 0);
    EXPECT_EQ(sounds([]() { scrollback_scroll_line(0); }), std::vector<int>{10});
    EXPECT_EQ(sounds([]() { scrollback_scroll_page(0); }), std::vector<int>{10});
    // With everything on screen, paging up is refused as well, since the offset is already 0.
    EXPECT_EQ(sounds([]() { scrollback_scroll_page(1); }), std::vector<int>{10});
    EXPECT_EQ(Scrollback_offset, 0);
}

TEST_F(ScrollbackScreen, PageScrollingOnTheMessagesTab)
{
    add_messages(80);
    Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
    open();
    const int step = h_ + 3;
    const int max = expected_max(80);
    ASSERT_EQ(Scrollback_offset, max);
    // Up: the last line whose top is at most one list height above the
    // current top.
    EXPECT_EQ(sounds([]() { scrollback_scroll_page(1); }), std::vector<int>{9});
    // The wanted top is one list height above the current one, rounded down to a whole line. With
    // h_ = 10, step is 13 and max is 60: (780 - 269) / 13 = 39, and the next page up gives (507 -
    // 269) / 13 = 18.
    const int up = (max * step - LIST_HEIGHT) / step;
    EXPECT_EQ(Scrollback_offset, up);
    frame(key_in(SDLK_PAGEUP));
    EXPECT_EQ(Scrollback_offset, (up * step - LIST_HEIGHT) / step);
    // Down from the top: one list height further, then clamped to the end.
    Scrollback_offset = 0;
    frame(key_in(SDLK_PAGEDOWN));
    EXPECT_EQ(Scrollback_offset, LIST_HEIGHT / step);
    // Only one line is left to go, yet the shortened page still counts as a scroll and plays 9;
    // the next press is refused.
    Scrollback_offset = max - 1;
    EXPECT_EQ(sounds([]() { scrollback_scroll_page(0); }), std::vector<int>{9});
    EXPECT_EQ(Scrollback_offset, max);
    EXPECT_EQ(sounds([]() { scrollback_scroll_page(0); }), std::vector<int>{10});
    // Up from a short distance clamps to the start.
    Scrollback_offset = 2;
    scrollback_scroll_page(1);
    EXPECT_EQ(Scrollback_offset, 0);
}

TEST_F(ScrollbackScreen, EventsTabCountsLogLinesAndPagesByFontHeight)
{
    for (int i = 0; i < 60; i++) {
        mission_log_add_entry(LOG_SHIP_ARRIVED, ("Alpha " + std::to_string(i)).c_str(), nullptr, -1);
    }
    Scrollback_mode = SCROLLBACK_MODE_EVENTS;
    open();
    // The offsets below only make sense if the log is taller than the list.
    ASSERT_GT(Num_log_lines, LIST_HEIGHT / h_);
    EXPECT_EQ(Scrollback_total_height, h_ * Num_log_lines);
    // Log lines follow each other without a gap, and the offset is rounded down, whereas
    // expected_max() rounds up. For 60 lines with h_ = 10 this is (600 - 269) / 10 = 33.
    const int max = (h_ * Num_log_lines - LIST_HEIGHT) / h_;
    EXPECT_EQ(scrollback_max_offset(), max);
    EXPECT_EQ(Scrollback_offset, max);
    scrollback_scroll_page(1);
    EXPECT_EQ(Scrollback_offset, (h_ * max - LIST_HEIGHT) / h_);
    Scrollback_offset = 0;
    scrollback_scroll_page(0);
    EXPECT_EQ(Scrollback_offset, LIST_HEIGHT / h_);
}

TEST_F(ScrollbackScreen, TabOrderByKeysAndTheTabKeptBetweenVisits)
{
    add_messages(40);
    open();
    EXPECT_EQ(Scrollback_mode, SCROLLBACK_MODE_OBJECTIVES);
    struct row {
        Input in;
        int mode;
    };
    Input shift_tab = key_in(SDLK_TAB);
    shift_tab.shift = true;
    // Each row starts from the tab the previous one reached. Tab and Right go objectives,
    // messages, events and round again; Shift+Tab and Left go the other way.
    const row rows[] = {
        {key_in(SDLK_TAB), SCROLLBACK_MODE_MESSAGES},   {key_in(SDLK_RIGHT), SCROLLBACK_MODE_EVENTS},
        {key_in(SDLK_TAB), SCROLLBACK_MODE_OBJECTIVES}, {key_in(SDLK_LEFT), SCROLLBACK_MODE_EVENTS},
        {shift_tab, SCROLLBACK_MODE_MESSAGES},          {key_in(SDLK_LEFT), SCROLLBACK_MODE_OBJECTIVES},
    };
    for (const row &r : rows) {
        frame(r.in);
        EXPECT_EQ(Scrollback_mode, r.mode);
        // Entering the messages tab jumps to its end. The log is empty in this test, so the events
        // tab stays at 0.
        EXPECT_EQ(Scrollback_offset, r.mode == SCROLLBACK_MODE_MESSAGES ? expected_max(40) : 0);
    }
    frame(key_in(SDLK_TAB));
    ASSERT_EQ(Scrollback_mode, SCROLLBACK_MODE_MESSAGES);
    // Moves off the end before closing, which shows that a new visit keeps the tab but not the
    // scroll position.
    scrollback_scroll_line(1);
    close();
    open();
    EXPECT_EQ(Scrollback_mode, SCROLLBACK_MODE_MESSAGES);
    EXPECT_EQ(Scrollback_offset, expected_max(40));
    // The tab buttons.
    scrollback_button_pressed(4);
    EXPECT_EQ(Scrollback_mode, SCROLLBACK_MODE_OBJECTIVES);
    EXPECT_EQ(Scrollback_offset, 0);
    scrollback_button_pressed(3);
    EXPECT_EQ(Scrollback_mode, SCROLLBACK_MODE_EVENTS);
}

TEST_F(ScrollbackScreen, KeysThatLeaveOrOpenTheOptions)
{
    open();
    struct row {
        SDLKey key;
        bool ctrl;
        int event;
    };
    const row rows[] = {{SDLK_ESCAPE, false, GS_EVENT_PREVIOUS_STATE},
                        {SDLK_RETURN, false, GS_EVENT_PREVIOUS_STATE},
                        {SDLK_RETURN, true, GS_EVENT_PREVIOUS_STATE},
                        {SDLK_F2, false, GS_EVENT_OPTIONS_MENU}};
    for (const row &r : rows) {
        Input in = key_in(r.key);
        in.ctrl = r.ctrl;
        frame(in);
        // The keys only post an event and the screen stays open, so all rows can share one visit.
        // Taking the events each time leaves the queue empty for the next key, and the comparison
        // also fails on an extra event.
        EXPECT_EQ(take_events(), std::vector<int>{r.event}) << r.key;
    }
    scrollback_button_pressed(5);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_PREVIOUS_STATE});
}

TEST_F(ScrollbackScreen, TimesSpeakersAndMarkersAreDrawn)
{
    // Set before printing, so that the messages carry this time: 3723 s = 3600 + 2 * 60 + 3.
    timestamp_set_ticker(3723000);  // 1:02:03
    hud_message_printf_from(HUD_SOURCE_COMMAND, "%s: %s", "Command", "hold position");
    hud_message_printf_from(4, "Wingman: on my way");
    Scrollback_mode = SCROLLBACK_MODE_MESSAGES;
    open();
    // Forgets the calls made while opening, so the search for the line and the circle below covers
    // only what follows.
    recording_renderer::clear();
    const std::vector<DrawnText> texts = frame_texts();
    int y = -1;
    for (const DrawnText &t : texts) {
        if (t.text == "Command: hold position") {
            y = t.y;
            EXPECT_EQ(t.x, TEXT_X);
        }
    }
    ASSERT_EQ(y, LIST_TOP);
    // The time is drawn as h:mm:ss in the time column.
    int colons = 0;
    for (const DrawnText &t : texts) {
        // Counts colons that were drawn as texts of their own on the message's row, left of the
        // text column; h:mm:ss has two.
        colons += t.y == y && t.x >= TIME_X && t.x < TEXT_X && t.text == ":";
    }
    EXPECT_EQ(colons, 2);
    // The underline under the speaker's name, one pixel above the next line.
    bool underlined = false, marker = false;
    for (const recorded_call &c : recording_renderer::calls()) {
        // The right end is only required to lie beyond TEXT_X, because the width of the name
        // depends on the font.
        if (c.name == "gf_line" && c.args.size() >= 4 && c.args[0] == TEXT_X && c.args[1] == y + h_ - 1 &&
            c.args[3] == y + h_ - 1 && c.args[2] > TEXT_X) {
            underlined = true;
        }
        // The marker is matched by its x, 6 pixels left of the text, and its size, not by its row.
        if (c.name == "gf_circle" && c.args.size() >= 3 && c.args[0] == TEXT_X - 6 && c.args[2] == 5) {
            marker = true;
        }
    }
    EXPECT_TRUE(underlined);
    EXPECT_TRUE(marker);
}

TEST_F(ScrollbackScreen, AudioStreamsPauseWhileShownAndResumeAfter)
{
    sndtest::sox_tone(sound_file("music.wav"), 22050, 1, 16, 3.0);
    rescan();
    audio_stream_init();
    const int stream = audio_stream_open("music.wav", 1);
    ASSERT_GE(stream, 0);
    // The stream has to be playing before the screen opens, or there would be nothing to pause.
    audio_stream_play(stream, 1.0f, 1);
    open();
    EXPECT_EQ(audio_stream_is_paused(stream), 1);
    frame(wait(10));
    // Closed here and not left to TearDown(), which runs only after the streams have been shut
    // down.
    close();
    EXPECT_EQ(audio_stream_is_paused(stream), 0);
    audio_stream_close(stream, 0);
    audio_stream_shutdown();
}

}  // namespace
