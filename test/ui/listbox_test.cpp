// The list box and its scroll bar driven frame by frame through the window's
// input step with SDL events: layout, keys, type-ahead timing, the mouse
// (with stepping while held outside the box and double clicks), the bar's
// thumb maths, paging rate and dragging, add_string's limits and ownership,
// and what the box draws.

#include "ui/ui.h"
#include "ui_fixture.h"

#include "graphics/font.h"

#include <string>
#include <vector>

using namespace uitest;

namespace {

// An item array the box points at, with room for more.
struct ItemList {
    std::vector<std::string> texts;
    std::vector<char *> ptrs;

    explicit ItemList(const std::vector<std::string> &t, size_t room = 0) : texts(t)
    {
        for (std::string &s : texts) {
            ptrs.push_back(&s[0]);
        }
        ptrs.resize(texts.size() + room, nullptr);
    }
    char **data() { return ptrs.data(); }
    int count() const { return (int)texts.size(); }
};

const std::vector<std::string> NATO = {"Alpha", "Bravo", "Brown", "Charlie", "Delta",
                                       "Echo",  "Foxtrot", "Golf", "Hotel",   "India"};

// The box lies at (100, 100), 150 wide; four lines tall.
const int BOX_X = 100, BOX_Y = 100, BOX_W = 150;

class ListBoxTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        wnd_.create(0, 0, 640, 480, 0);
        // The UI mouse's first update reports no transition.
        frame(wnd_, at(630, 470));
        gr_set_font(wnd_.font_number);
        gr_get_string_size(nullptr, &lh_, "*");
        ASSERT_GT(lh_, 0);
    }
    void TearDown() override { wnd_.destroy(); }

    // Creates the box over list with `lines` visible lines (plus a few
    // pixels that are cut off).
    void make(ItemList &list, int lines = 4, char *checks = nullptr, int max_items = -1)
    {
        box_.create(&wnd_, BOX_X, BOX_Y, BOX_W, lines * lh_ + lh_ / 2, list.count(), list.data(), checks,
                    max_items);
    }
    // The middle of visible line n (may lie outside the box).
    int line_y(int n) const { return BOX_Y + n * lh_ + lh_ / 2; }

    UI_WINDOW wnd_;
    UI_LISTBOX box_;
    int lh_ = 0;
};

}  // namespace

TEST_F(ListBoxTest, CreateCutsTheHeightToLinesAndAddsABarOnlyWhenNeeded)
{
    ItemList many(NATO);
    make(many);
    EXPECT_EQ(box_.gadget_kind, UI_KIND_LISTBOX);
    EXPECT_EQ(box_.line_height, lh_);
    EXPECT_EQ(box_.visible_lines, 4);
    EXPECT_EQ(box_.h, 4 * lh_);
    EXPECT_EQ(box_.cursor_index, -1);
    EXPECT_EQ(box_.chosen_index, -1);
    EXPECT_EQ(box_.top_index, 0);
    EXPECT_EQ(box_.show_outline, 1);
    ASSERT_TRUE(box_.has_bar);
    const UI_SCROLLBAR &bar = box_.bar;
    EXPECT_EQ(bar.gadget_kind, UI_KIND_SCROLLBAR);
    EXPECT_EQ(bar.parent, &box_);
    EXPECT_EQ(box_.first_child, &box_.bar);
    EXPECT_EQ(bar.x, BOX_X + BOX_W + 3);
    EXPECT_EQ(bar.y, BOX_Y + 20);
    EXPECT_EQ(bar.h, 4 * lh_ - 40);
    EXPECT_EQ(bar.range_min, 0);
    EXPECT_EQ(bar.range_max, 6);
    EXPECT_EQ(bar.page_size, 4);
    EXPECT_EQ(bar.value, 0);
    // The bar's arrows are its children, the bar no gadget of the window's.
    EXPECT_EQ(bar.up_arrow.parent, &box_.bar);
    EXPECT_EQ(bar.down_arrow.parent, &box_.bar);
    EXPECT_EQ(bar.up_arrow.y, BOX_Y);
    EXPECT_EQ(bar.down_arrow.y, BOX_Y + 4 * lh_ - 20);
    EXPECT_EQ(wnd_.gadget_ring, &box_);
    EXPECT_EQ(box_.next, &box_);
    wnd_.destroy();

    wnd_.create(0, 0, 640, 480, 0);
    ItemList few({"One", "Two", "Three", "Four"});
    make(few);
    EXPECT_FALSE(box_.has_bar);
    EXPECT_EQ(box_.first_child, nullptr);
}

TEST_F(ListBoxTest, NavigationKeysMoveTheCurrentItemAndScroll)
{
    ItemList list(NATO);
    make(list);
    box_.set_focus();
    struct Step {
        SDLKey key;
        int current, top;
    };
    struct Case {
        const char *name;
        int start;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"down from 3 scrolls one line", 3, {{SDLK_DOWN, 4, 1}}},
        {"end, then home", 3, {{SDLK_END, 9, 6}, {SDLK_HOME, 0, 0}}},
        {"page down twice and past the end", 0, {{SDLK_PAGEDOWN, 4, 1}, {SDLK_PAGEDOWN, 8, 5}, {SDLK_PAGEDOWN, 9, 6}}},
        {"page up from 2", 2, {{SDLK_PAGEUP, 0, 0}}},
        {"up at the top stays", 0, {{SDLK_UP, 0, 0}}},
        {"down at the end stays", 9, {{SDLK_END, 9, 6}, {SDLK_DOWN, 9, 6}}},
        {"up from no current item", -1, {{SDLK_UP, 0, 0}}},
        {"space does nothing", 5, {{SDLK_SPACE, 5, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        box_.set_current(c.start);
        box_.top_index = 0;
        box_.bar.set_position(0);
        for (const Step &s : c.steps) {
            frame(wnd_, key_in(s.key));
            EXPECT_EQ(box_.current(), s.current);
            EXPECT_EQ(box_.top_index, s.top);
            EXPECT_EQ(box_.bar.value, s.top);  // the bar follows
        }
    }
    // At the end the thumb sits at the bottom of the track.
    box_.set_current(0);
    frame(wnd_, key_in(SDLK_END));
    EXPECT_EQ(box_.bar.thumb_offset, box_.bar.track_length - box_.bar.thumb_size);
}

TEST_F(ListBoxTest, EnterChoosesForOneFrameAndOnlyWithTheFocus)
{
    ItemList list(NATO);
    make(list);
    box_.set_current(2);
    frame(wnd_, key_in(SDLK_RETURN));
    EXPECT_EQ(box_.selected(), -1);  // no focus

    box_.set_focus();
    const int left = frame(wnd_, key_in(SDLK_DOWN));
    EXPECT_EQ(left, KEY_DOWN);  // navigation keys stay for the screen
    frame(wnd_, key_in(SDLK_RETURN));
    EXPECT_EQ(box_.selected(), 3);
    frame(wnd_, wait(10));
    EXPECT_EQ(box_.selected(), -1);
}

TEST_F(ListBoxTest, ACheckListNeverReportsAChoice)
{
    ItemList list(NATO);
    char checks[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    make(list, 4, checks);
    box_.set_focus();
    box_.set_current(1);
    frame(wnd_, key_in(SDLK_RETURN));
    EXPECT_EQ(box_.chosen_index, 1);
    EXPECT_EQ(box_.selected(), -1);
}

TEST_F(ListBoxTest, TypeAheadFindsAndCentresWithinASecond)
{
    ItemList list(NATO);
    make(list);
    box_.set_focus();
    struct Key {
        SDLKey key;
        int dt;
        bool shift;
    };
    struct Case {
        const char *name;
        std::vector<Key> keys;
        int current, top;
    };
    const std::vector<Case> cases = {
        {"b r picks the first br item", {{SDLK_b, 10, false}, {SDLK_r, 10, false}}, 1, 0},
        {"b r o w picks the longer match", {{SDLK_b, 10, false}, {SDLK_r, 500, false}, {SDLK_o, 999, false}, {SDLK_w, 1000, false}}, 2, 0},
        {"shifted keys match too", {{SDLK_g, 10, true}}, 7, 5},
        {"a pause of more than a second starts again",
         {{SDLK_b, 10, false}, {SDLK_g, 1001, false}}, 7, 5},
        {"backspace empties the buffer", {{SDLK_b, 10, false}, {SDLK_BACKSPACE, 10, false}, {SDLK_i, 10, false}}, 9, 7},
        {"no match changes nothing", {{SDLK_e, 10, false}, {SDLK_z, 10, false}}, 5, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Forget the previous case's keys.
        frame(wnd_, wait(2000));
        box_.set_current(0);
        box_.top_index = 0;
        int leftover = 0;
        for (const Key &k : c.keys) {
            Input in = key_in(k.key, k.dt);
            in.shift = k.shift;
            leftover = frame(wnd_, in);
        }
        EXPECT_NE(leftover, 0);  // the key stays for the screen
        EXPECT_EQ(box_.current(), c.current);
        EXPECT_EQ(box_.top_index, c.top);
    }
}

TEST_F(ListBoxTest, TypeAheadHoldsThirtyTwoKeysAndMatchesNoHighCharacters)
{
    std::string long_a(40, 'a');
    ItemList list({"\xe9" "clair", "\xff", std::string(31, 'a') + "b", long_a});
    make(list);
    box_.set_focus();
    // A key that types nothing does not match character 255.
    frame(wnd_, key_in(SDLK_INSERT));
    EXPECT_EQ(box_.current(), -1);
    frame(wnd_, key_in(SDLK_BACKSPACE));
    // "e" does not match the accented letter.
    frame(wnd_, key_in(SDLK_e));
    EXPECT_EQ(box_.current(), -1);
    frame(wnd_, key_in(SDLK_BACKSPACE));
    // 31 a's, then b: the item ending in b; 34 more keys are not stored.
    for (int i = 0; i < 31; i++) {
        frame(wnd_, key_in(SDLK_a));
    }
    frame(wnd_, key_in(SDLK_b));
    EXPECT_EQ(box_.current(), 2);
    EXPECT_EQ(box_.typed_count, 32);
    for (int i = 0; i < 3; i++) {
        frame(wnd_, key_in(SDLK_a));
    }
    EXPECT_EQ(box_.typed_count, 32);
    EXPECT_EQ(box_.current(), 2);
}

TEST_F(ListBoxTest, TheClickThatGivesTheFocusChoosesNoLine)
{
    ItemList list(NATO);
    make(list);
    frame(wnd_, at(BOX_X + 10, line_y(2)));
    frame(wnd_, press_at(BOX_X + 10, line_y(2)));
    EXPECT_TRUE(box_.has_focus());
    EXPECT_EQ(box_.mouse_held, 1);
    EXPECT_EQ(box_.current(), -1);
    // Still held on the next frame: the line under the pointer.
    frame(wnd_, at(BOX_X + 10, line_y(2)));
    EXPECT_EQ(box_.current(), 2);
    frame(wnd_, at(BOX_X + 10, line_y(3)));
    EXPECT_EQ(box_.current(), 3);
    frame(wnd_, release_at(BOX_X + 10, line_y(1)));
    EXPECT_EQ(box_.mouse_held, 0);
    EXPECT_EQ(box_.current(), 3);
    // A click of a focused box picks at once.
    frame(wnd_, press_at(BOX_X + 10, line_y(0)));
    EXPECT_EQ(box_.current(), 0);
    frame(wnd_, release_at(BOX_X + 10, line_y(0)));
}

TEST_F(ListBoxTest, HeldBelowOrAboveTheBoxStepsOnceEvery55Ms)
{
    ItemList list(NATO);
    make(list);
    box_.set_focus();
    frame(wnd_, press_at(BOX_X + 10, line_y(0)));
    ASSERT_EQ(box_.current(), 0);
    // Below the box, frames 5 ms apart: steps at 0, 55 and 110 ms.
    std::string steps;
    int last = box_.current();
    for (int t = 0; t <= 120; t += 5) {
        frame(wnd_, at(BOX_X + 10, BOX_Y + 4 * lh_ + 30, t == 0 ? 100 : 5));
        steps += box_.current() != last ? '1' : '0';
        last = box_.current();
    }
    EXPECT_EQ(steps, "1000000000010000000000100");
    EXPECT_EQ(box_.current(), 3);
    // Above it: back up at the same rate, scrolling as it goes.
    frame(wnd_, at(BOX_X + 10, BOX_Y - 30, 100));
    EXPECT_EQ(box_.current(), 2);
    frame(wnd_, at(BOX_X + 10, BOX_Y - 30, 50));
    EXPECT_EQ(box_.current(), 2);
    frame(wnd_, at(BOX_X + 10, BOX_Y - 30, 5));
    EXPECT_EQ(box_.current(), 1);
    // Released: no more steps.
    frame(wnd_, release_at(BOX_X + 10, BOX_Y - 30, 100));
    frame(wnd_, at(BOX_X + 10, BOX_Y - 30, 100));
    EXPECT_EQ(box_.current(), 1);
}

TEST_F(ListBoxTest, DoubleClickOverTheBoxChooses)
{
    ItemList list(NATO);
    make(list);
    box_.set_focus();
    frame(wnd_, press_at(BOX_X + 10, line_y(1), 1000));
    EXPECT_EQ(box_.current(), 1);
    EXPECT_EQ(box_.selected(), -1);
    frame(wnd_, release_at(BOX_X + 10, line_y(1), 50));
    frame(wnd_, press_at(BOX_X + 10, line_y(1), 100));
    EXPECT_EQ(box_.selected(), 1);
    frame(wnd_, release_at(BOX_X + 10, line_y(1)));
    EXPECT_EQ(box_.selected(), -1);

    // Two quick clicks on the bar's down arrow scroll but choose nothing.
    const int ax = box_.bar.down_arrow.x + 5, ay = box_.bar.down_arrow.y + 5;
    frame(wnd_, press_at(ax, ay, 1000));
    frame(wnd_, release_at(ax, ay, 50));
    frame(wnd_, press_at(ax, ay, 100));
    EXPECT_EQ(box_.selected(), -1);
    frame(wnd_, release_at(ax, ay));
    EXPECT_TRUE(box_.has_focus());
    EXPECT_EQ(box_.top_index, 2);
}

TEST_F(ListBoxTest, TheBarMovesTheTopLineAndPullsTheCurrentItemIntoView)
{
    ItemList list(NATO);
    make(list);
    box_.set_current(0);
    const int ax = box_.bar.down_arrow.x + 5, ay = box_.bar.down_arrow.y + 5;
    frame(wnd_, press_at(ax, ay));
    frame(wnd_, release_at(ax, ay));
    EXPECT_EQ(box_.bar.value, 1);
    EXPECT_EQ(box_.top_index, 1);
    EXPECT_EQ(box_.current(), 1);
    // The bar took the focus; the box took it back.
    EXPECT_EQ(wnd_.focus_gadget, &box_);
    box_.set_current(9);
    box_.bar.set_position(6);
    box_.top_index = 6;
    const int ux = box_.bar.up_arrow.x + 5, uy = box_.bar.up_arrow.y + 5;
    frame(wnd_, press_at(ux, uy, 500));
    frame(wnd_, release_at(ux, uy));
    EXPECT_EQ(box_.top_index, 5);
    EXPECT_EQ(box_.current(), 8);
}

TEST_F(ListBoxTest, AnEmptyListHasNoCurrentItem)
{
    ItemList list({}, 8);
    make(list, 4, nullptr, 8);
    box_.set_current(3);
    box_.set_focus();
    frame(wnd_, key_in(SDLK_DOWN));
    EXPECT_EQ(box_.current(), -1);
    EXPECT_EQ(box_.top_index, 0);
}

TEST_F(ListBoxTest, AddStringKeepsOwnCopiesWithinItsLimits)
{
    ItemList list({}, 6);
    make(list, 4, nullptr, 6);
    const std::string ok128(128, 'x');
    const std::string long129(129, 'y');
    std::string source = "Pilot";
    EXPECT_EQ(box_.add_string(source.c_str()), 1);
    source[0] = 'Q';
    EXPECT_STREQ(list.ptrs[0], "Pilot");  // a copy, not the caller's text
    EXPECT_NE(list.ptrs[0], source.c_str());
    EXPECT_EQ(box_.add_string(ok128.c_str()), 1);
    EXPECT_EQ(strlen(list.ptrs[1]), 128u);
    EXPECT_EQ(box_.add_string(long129.c_str()), 0);
    EXPECT_EQ(box_.item_count, 2);
    EXPECT_EQ(box_.add_string("\x80\xff high"), 1);
    EXPECT_STREQ(list.ptrs[2], "\x80\xff high");
    EXPECT_EQ(box_.add_string(""), 1);
    EXPECT_EQ(box_.add_string("five"), 1);
    // Capacity 6 holds five.
    EXPECT_EQ(box_.add_string("six"), 0);
    EXPECT_EQ(box_.item_count, 5);
    EXPECT_EQ(box_.max_items(), 6);

    // Cleared in place, then refilled over the same slots.
    char *first = list.ptrs[0];
    box_.clear_all_items();
    EXPECT_EQ(box_.item_count, 0);
    EXPECT_EQ(first[0], '\0');
    EXPECT_EQ(box_.add_string("again"), 1);
    EXPECT_STREQ(list.ptrs[0], "again");

    // The copies go with the box; the caller's array keeps none of them.
    box_.destroy();
    EXPECT_EQ(list.ptrs[0], nullptr);
    EXPECT_EQ(box_.item_count, 1);
}

TEST_F(ListBoxTest, AddStringRefusesWithoutACapacity)
{
    ItemList list({}, 4);
    make(list, 4, nullptr, -1);
    EXPECT_EQ(box_.add_string("x"), 0);
    EXPECT_EQ(box_.item_count, 0);
}

TEST_F(ListBoxTest, ScrollToEndAndNewLists)
{
    ItemList list(NATO);
    make(list);
    box_.scroll_to_end();
    EXPECT_EQ(box_.top_index, 7);  // the last item one line above the bottom
    ItemList few({"One", "Two"});
    box_.set_new_list(few.count(), few.data());
    EXPECT_EQ(box_.current(), 0);
    EXPECT_EQ(box_.item_count, 2);
    box_.top_index = 0;
    box_.scroll_to_end();
    EXPECT_EQ(box_.top_index, 0);  // all fit
}

TEST_F(ListBoxTest, DrawsTheCurrentItemInTheFocusColours)
{
    ItemList list(NATO);
    make(list);
    box_.set_current(1);
    struct Case {
        const char *name;
        bool focused;
        int r, g, b;
    };
    const Case cases[] = {{"focused", true, 50, 190, 50}, {"unfocused", false, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focused) {
            box_.set_focus();
        } else {
            box_.clear_focus();
        }
        const std::vector<DrawnText> drawn = texts_drawn_by([&] { wnd_.draw(); });
        auto find = [&](const std::string &text) -> const DrawnText * {
            for (const DrawnText &d : drawn) {
                if (d.text == text) {
                    return &d;
                }
            }
            return nullptr;
        };
        // Four visible items, each at x 2 on its own line.
        ASSERT_NE(find("Alpha"), nullptr);
        ASSERT_NE(find("Charlie"), nullptr);
        EXPECT_EQ(find("Delta"), nullptr);
        EXPECT_EQ(find("Charlie")->y, 3 * lh_);
        EXPECT_EQ(find("Charlie")->x, 2);
        const DrawnText *current = find("Bravo");
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->r, c.r);
        EXPECT_EQ(current->g, c.g);
        EXPECT_EQ(current->b, c.b);
        EXPECT_EQ(find("Alpha")->r, 105);
        // The bar's arrows are drawn with the box.
        EXPECT_NE(find("^"), nullptr);
        EXPECT_NE(find("v"), nullptr);
    }
}

TEST_F(ListBoxTest, ACheckListDrawsItsMarks)
{
    ItemList list({"One", "Two"});
    char checks[2] = {0, 1};
    make(list, 4, checks);
    const std::vector<DrawnText> drawn = texts_drawn_by([&] { wnd_.draw(); });
    std::vector<std::string> seen;
    for (const DrawnText &d : drawn) {
        seen.push_back(d.text + "@" + std::to_string(d.x) + "," + std::to_string(d.y));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"One@16,0", "X@2," + std::to_string(lh_), "Two@16," + std::to_string(lh_)}));
}

// ------------------------------------------------------------- scroll bar

class ScrollBarTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        wnd_.create(0, 0, 640, 480, 0);
        // The UI mouse's first update reports no transition.
        frame(wnd_, at(630, 470));
    }
    void TearDown() override { wnd_.destroy(); }

    UI_WINDOW wnd_;
    UI_SCROLLBAR bar_;
};

TEST_F(ScrollBarTest, ThumbSizeAndOffsetFollowRangeAndPage)
{
    struct Case {
        int h, min, max, page, position;
        int thumb_size, thumb_offset;
    };
    const Case cases[] = {
        {140, 0, 20, 4, 0, 16, 0},    // 4 * 100 / 25
        {140, 0, 20, 4, 20, 16, 84},  // at the end: the bottom
        {140, 0, 20, 4, 10, 16, 42},  // 10 * 84 / 20
        {140, 0, 200, 4, 0, 7, 0},    // at least 7
        {140, 0, 200, 4, 100, 7, 46},
        {140, 5, 5, 4, 5, 100, 0},    // an empty range: the whole track
        {140, 0, 1, 100, 1, 98, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("range " + std::to_string(c.min) + ".." + std::to_string(c.max) + " position " +
                     std::to_string(c.position));
        wnd_.create(0, 0, 640, 480, 0);
        bar_.create(&wnd_, 300, 50, c.h, c.min, c.max, c.position, c.page);
        EXPECT_EQ(bar_.track_length, c.h - 40);
        EXPECT_EQ(bar_.y, 70);
        EXPECT_EQ(bar_.w, 20);
        EXPECT_EQ(bar_.thumb_size, c.thumb_size);
        EXPECT_EQ(bar_.thumb_offset, c.thumb_offset);
        EXPECT_EQ(bar_.changed, 1);
        wnd_.destroy();
    }
}

TEST_F(ScrollBarTest, EmptyRangeOrShortTrackNeverDivides)
{
    // An empty range: the thumb stays at the top, the position at the start.
    bar_.create(&wnd_, 300, 50, 140, 3, 3, 3, 4);
    frame(wnd_, press_at(305, 55));  // the up arrow
    frame(wnd_, release_at(305, 55));
    frame(wnd_, press_at(305, 150));
    frame(wnd_, at(305, 170, 20));
    EXPECT_EQ(bar_.value, 3);
    EXPECT_EQ(bar_.thumb_offset, 0);
    frame(wnd_, release_at(305, 170));
    wnd_.destroy();

    // A track no longer than its thumb: dragging leaves the position.
    wnd_.create(0, 0, 640, 480, 0);
    bar_.create(&wnd_, 300, 50, 45, 0, 10, 0, 2);
    EXPECT_EQ(bar_.track_length, 5);
    EXPECT_EQ(bar_.thumb_size, 7);
    EXPECT_EQ(bar_.thumb_offset, 0);
    frame(wnd_, press_at(305, 71));
    EXPECT_EQ(bar_.thumb_held, 1);
    frame(wnd_, at(305, 90));
    EXPECT_EQ(bar_.thumb_offset, 0);
    EXPECT_EQ(bar_.value, 0);
    frame(wnd_, release_at(305, 90));
    bar_.set_position(7);
    EXPECT_EQ(bar_.value, 7);
    EXPECT_EQ(bar_.thumb_offset, 0);
}

TEST_F(ScrollBarTest, ArrowsStepAndRepeat)
{
    bar_.create(&wnd_, 300, 50, 140, 0, 20, 0, 4);
    const int dx = 305, dy = 50 + 140 - 10;
    // Held on the down arrow: steps at once, after 300 ms, then every 100.
    std::vector<int> values;
    frame(wnd_, press_at(dx, dy));
    values.push_back(bar_.value);
    EXPECT_EQ(bar_.changed, 1);
    EXPECT_TRUE(bar_.has_focus());
    for (int dt : {100, 100, 100, 100, 100}) {
        frame(wnd_, at(dx, dy, dt));
        values.push_back(bar_.value);
    }
    EXPECT_EQ(values, (std::vector<int>{1, 1, 1, 2, 3, 4}));
    frame(wnd_, release_at(dx, dy));
    EXPECT_EQ(bar_.changed, 0);
    // Never past the end.
    bar_.set_position(20);
    frame(wnd_, press_at(dx, dy, 500));
    EXPECT_EQ(bar_.value, 20);
    EXPECT_EQ(bar_.changed, 0);
    frame(wnd_, release_at(dx, dy));
    // Up arrow.
    frame(wnd_, press_at(dx, 55, 500));
    EXPECT_EQ(bar_.value, 19);
    EXPECT_EQ(bar_.changed, 1);
    frame(wnd_, release_at(dx, 55));
}

TEST_F(ScrollBarTest, FocusKeysPressTheArrowsOfAFocusedBar)
{
    bar_.create(&wnd_, 300, 50, 140, 0, 20, 5, 4);
    frame(wnd_, key_in(SDLK_DOWN));
    EXPECT_EQ(bar_.value, 5);
    bar_.set_focus();
    frame(wnd_, key_in(SDLK_DOWN));
    EXPECT_EQ(bar_.value, 6);
    frame(wnd_, key_in(SDLK_UP, 500));
    EXPECT_EQ(bar_.value, 5);
}

TEST_F(ScrollBarTest, HoldingOnTheTrackPagesAtMostEvery13Ms)
{
    bar_.create(&wnd_, 300, 50, 140, 0, 100, 0, 10);
    // Below the thumb (which is at the top), frames 5 ms apart.
    std::vector<int> values;
    for (int i = 0; i < 8; i++) {
        const Input in = i == 0 ? press_at(305, 165) : at(305, 165, 5);
        frame(wnd_, in);
        values.push_back(bar_.value);
    }
    // Pages at 0, 15 and 30 ms (more than 13 ms apart).
    EXPECT_EQ(values, (std::vector<int>{10, 10, 10, 20, 20, 20, 30, 30}));
    EXPECT_TRUE(bar_.has_focus());
    frame(wnd_, release_at(305, 165));
    // Above the thumb: pages up, clamped at the start.
    bar_.set_position(15);
    const int above = bar_.y + 1;
    ASSERT_GT(bar_.thumb_offset, 1);
    frame(wnd_, press_at(305, above, 50));
    EXPECT_EQ(bar_.value, 5);
    frame(wnd_, at(305, above, 50));
    EXPECT_EQ(bar_.value, 0);
    frame(wnd_, release_at(305, above));
}

TEST_F(ScrollBarTest, DraggedThumbMovesThePosition)
{
    bar_.create(&wnd_, 300, 50, 140, 0, 20, 0, 4);  // thumb 16, travel 84
    frame(wnd_, press_at(305, 75));
    EXPECT_EQ(bar_.thumb_held, 1);
    EXPECT_EQ(bar_.grab_y, 75);
    frame(wnd_, at(305, 96));
    EXPECT_EQ(bar_.thumb_offset, 21);
    EXPECT_EQ(bar_.value, 5);  // 20 * 21 / 84
    EXPECT_EQ(bar_.changed, 1);
    frame(wnd_, at(305, 400));  // far below: clamped at the end
    EXPECT_EQ(bar_.thumb_offset, 84);
    EXPECT_EQ(bar_.value, 20);
    frame(wnd_, at(305, 0));  // far above: the start
    EXPECT_EQ(bar_.thumb_offset, 0);
    EXPECT_EQ(bar_.value, 0);
    frame(wnd_, release_at(305, 0));
    EXPECT_EQ(bar_.thumb_held, 0);
}
