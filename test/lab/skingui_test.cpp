// The GUI kit headless: the object tree (adding, names, children, refresh,
// destruction), the frame's event dispatch with scripted input, and the
// skins read from a table of our own.
#include "skingui_fixture.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "support/test_util.h"
#include "support/warning_sink.h"

#include <algorithm>
#include <filesystem>

namespace {

using skintest::Probe;
using skintest::SkinGuiTest;
using uitest::Input;

// Names of the objects whose on_close ran, in order.
std::vector<std::string> Closed;
// Hooked up as on_close. It stores a copy of the name, so the log stays readable after the object
// itself has been deleted. Closed outlives a single test, so a test that counts or compares its
// entries clears it first.
void note_close(GUIObject *object)
{
    Closed.push_back(object->name);
}

// A widget whose refresh_size logs and answers with a chosen result.
class Sizer : public GUIObject {
public:
    // The log is borrowed, not owned, so it must outlive the widget; the tests pass the fixture's
    // log_. The rectangle is a fixed 10x10 because just the answer of refresh_size matters here.
    Sizer(const char *sizer_name, int result, std::vector<std::string> *log)
        : GUIObject(sizer_name, 0, 0, 10, 10, 0), result_(result), log_(log)
    {
    }
    // Logs before answering, so the order of the entries is the order in which the objects were
    // asked.
    int refresh_size() override
    {
        log_->push_back(name);
        return result_;
    }

private:
    int result_;
    std::vector<std::string> *log_;
};

// A window that logs its mouse presses before handling them.
class LogWindow : public Window {
public:
    LogWindow(const char *window_name, int x, int y, int w, int h, std::vector<std::string> *log, int st = 0)
        : Window(window_name, x, y, w, h, st), log_(log)
    {
    }
    // The entry is written before the base class acts, so "<name>.down" shows that the press
    // reached this window, whatever Window then does with it.
    int mouse_down(float t) override
    {
        log_->push_back(name + ".down");
        return Window::mouse_down(t);
    }

private:
    std::vector<std::string> *log_;
};

// Counts runs of count_click. It is shared by the tests of this file, so each test that reads it
// sets it to zero first.
int Button_clicks = 0;
void count_click(Button *)
{
    Button_clicks++;
}

// Matches a whole entry, not a part: "First.key" is not found by asking for "First".
bool has(const std::vector<std::string> &log, const std::string &entry)
{
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// ---------------------------------------------------------------- tree

TEST_F(SkinGuiTest, ADuplicateNameGivesTheExistingObjectOrNothingAndDeletesTheNewOne)
{
    // Set up before the adds, so that the warning raised by the clash of types below is recorded.
    testutil::WarningRecorder warnings;
    Closed.clear();
    GUIScreen *screen = new_screen();
    GUIObject *first = screen->add(new Button("Twin", 0, 0));
    Button *second = new Button("Twin", 50, 50);
    second->on_close = note_close;
    // Same name and same type: the caller gets the object already in the tree, and the new one is
    // deleted, which its on_close shows. The pointer second must not be used after this line.
    EXPECT_EQ(screen->add(second), first);
    EXPECT_EQ(Closed, std::vector<std::string>{"Twin"});

    Window *window = new Window("Twin", 10, 10);
    window->on_close = note_close;
    // Same name but another type: there is no fitting object to hand back, so the result is null.
    // The window is deleted all the same, which makes it the second entry in Closed.
    EXPECT_EQ(screen->add(window), nullptr);
    EXPECT_EQ(Closed.size(), 2u);
    EXPECT_TRUE(warnings.contains("Attempt to create another object with name 'Twin'; new object type was 1, "
                                  "existing object type was 2."))
        << warnings.joined();
    // Neither refused object was linked in: the first button is still the head of the list and has
    // no sibling.
    EXPECT_EQ(screen->first_object(), first);
    EXPECT_EQ(first->next_sibling(), nullptr);
    EXPECT_EQ(screen->add(nullptr), nullptr);
}

TEST_F(SkinGuiTest, TheNewestObjectAndChildComeFirstAndChildrenArePlacedInTheClientArea)
{
    GUIScreen *screen = new_screen();
    GUIObject *a = screen->add(new Probe("A", 0, 0, 5, 5, &log_));
    GUIObject *b = screen->add(new Probe("B", 0, 0, 5, 5, &log_));
    EXPECT_EQ(screen->first_object(), b);
    EXPECT_EQ(b->next_sibling(), a);
    EXPECT_EQ(a->root, &root_);
    EXPECT_EQ(a->screen, screen);

    // The client area is set by hand to make the sums plain: a child at (5, 5) sized 10x10 lands
    // at x 100 + 5 = 105 to 115 and y 40 + 5 = 45 to 55.
    a->client_rect = {100, 40, 300, 200};
    GUIObject *c1 = a->add_child(new Probe("C1", 5, 5, 10, 10, &log_));
    GUIObject *c2 = a->add_child(new Probe("C2", 0, 0, 10, 10, &log_));
    EXPECT_EQ(a->first_child(), c2);
    EXPECT_EQ(c2->next_sibling(), c1);
    EXPECT_EQ(c1->rect.x1, 105);
    EXPECT_EQ(c1->rect.y1, 45);
    EXPECT_EQ(c1->rect.x2, 115);
    EXPECT_EQ(c1->rect.y2, 55);
    EXPECT_EQ(c1->parent, a);
    EXPECT_EQ(c1->screen, screen);

    // Refused children stay the caller's.
    Probe orphan("Orphan", 0, 0, 5, 5, &log_);
    // This probe lives on the stack, so add_child must not delete what it refuses. That differs
    // from the screen's add, which deletes a refused duplicate.
    orphan.style |= GUI_STYLE_NO_PARENT;
    EXPECT_EQ(a->add_child(&orphan), nullptr);
    EXPECT_EQ(a->add_child(nullptr), nullptr);
    EXPECT_EQ(orphan.parent, nullptr);
}

TEST_F(SkinGuiTest, RefreshingClimbsTheAncestorsUntilOneReportsNoChange)
{
    Sizer top("Top", GUI_HANDLED, &log_);
    Sizer *mid = new Sizer("Mid", GUI_NOT_HANDLED, &log_);
    Sizer *leaf = new Sizer("Leaf", GUI_HANDLED, &log_);
    top.add_child(mid);
    mid->add_child(leaf);
    // Drops whatever was logged while the chain was being built, so that the log holds the climb
    // alone.
    log_.clear();
    // Leaf answers GUI_HANDLED, so its parent is asked; Mid answers GUI_NOT_HANDLED, which ends
    // the climb and becomes the result. Top would have logged too, so its absence shows that it
    // was not asked.
    EXPECT_EQ(leaf->OnRefreshSize(), GUI_NOT_HANDLED);
    EXPECT_EQ(log_, (std::vector<std::string>{"Leaf", "Mid"}));
}

TEST_F(SkinGuiTest, DestroyingAWindowClosesItOnceAndItsChildrenFromLastToFirst)
{
    Closed.clear();
    GUIScreen *screen = new_screen();
    Window *window = static_cast<Window *>(screen->add(new Window("Box", 10, 10)));
    window->on_close = note_close;
    for (const char *n : {"One", "Two", "Three"}) {
        // New children go to the front, so the list ends up as Three, Two, One. Closing from the
        // last to the first therefore gives the order of adding: One, Two, Three.
        window->add_child(new Probe(n, 0, 0, 5, 5, &log_))->on_close = note_close;
    }
    // The focus is put on a child that is about to die with its window; the root has to let go of
    // it, or it would keep a dangling pointer.
    root_.focus = window->first_child();
    delete window;
    // The window's own on_close runs before those of its children, and each name appears once.
    EXPECT_EQ(Closed, (std::vector<std::string>{"Box", "One", "Two", "Three"}));
    EXPECT_EQ(screen->first_object(), nullptr);
    EXPECT_EQ(root_.focus, nullptr);

    // Deleting the screen deletes its objects and leaves the root.
    screen->add(new Probe("Last", 0, 0, 5, 5, &log_))->on_close = note_close;
    // The screen goes while it still holds an object, so the handler of "Last" has to run as part
    // of this delete. The screen must also unlink itself from root_.
    delete screen;
    EXPECT_EQ(Closed.back(), "Last");
    EXPECT_EQ(root_.first_screen(), nullptr);
}

// ---------------------------------------------------------------- dispatch

TEST_F(SkinGuiTest, WithoutScreensTheFrameStillClearsAndFlips)
{
    recording_renderer::clear();
    // The last argument of step asks for the clear and flip. With no screen to draw, the frame
    // still does both once and reports GUI_HANDLED.
    EXPECT_EQ(step(uitest::press_at(10, 10), true, true), GUI_HANDLED);
    EXPECT_EQ(recording_renderer::count("gf_clear"), 1);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    recording_renderer::clear();
    // The same frame without the request. The release also undoes the press made above.
    step(uitest::release_at(10, 10), true, false);
    EXPECT_EQ(recording_renderer::count("gf_clear"), 0);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
}

TEST_F(SkinGuiTest, OnlyOneMouseButtonBitIsGivenLeftBeforeMiddleBeforeRight)
{
    new_screen();
    struct row {
        std::vector<int> held;
        int expected;
    };
    // Each row gives the buttons held together and the one bit expected. With left and right both
    // held, status carries GUI_STATUS_LEFT and not the right bit; right shows up when it is held
    // alone.
    const row rows[] = {{{SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}, GUI_STATUS_LEFT},
                        {{SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}, GUI_STATUS_MIDDLE},
                        {{SDL_BUTTON_RIGHT}, GUI_STATUS_RIGHT},
                        {{}, 0}};
    for (const row &r : rows) {
        for (int b : r.held) {
            testutil::push_mouse_button(b, true);
        }
        // The buttons were queued just before, so this frame is the one that picks them up while
        // the pointer moves over the empty part of the screen.
        step(uitest::at(300, 300));
        EXPECT_EQ(root_.status & GUI_STATUS_BUTTONS, r.expected);
        EXPECT_TRUE(root_.status & GUI_STATUS_OVER);
        // The buttons are let go before the next row, and the idle frame below takes in the
        // release. Otherwise a left button held in the first row would still win in the second.
        for (int b : r.held) {
            testutil::push_mouse_button(b, false);
        }
        step(uitest::wait(10));
    }
}

TEST_F(SkinGuiTest, KeysReachOnlyTheChainOfFirstObjects)
{
    GUIScreen *screen = new_screen();
    // Added first, so it ends up second in the list. All probes here answer GUI_NOT_HANDLED, so
    // none of them stops the key, and silence from one means that it was never asked.
    GUIObject *back = screen->add(new Probe("Back", 400, 400, 50, 50, &log_, GUI_NOT_HANDLED));
    GUIObject *front = screen->add(new Probe("Front", 400, 300, 50, 50, &log_, GUI_NOT_HANDLED));
    front->add_child(new Probe("Second", 0, 0, 5, 5, &log_, GUI_NOT_HANDLED));
    front->add_child(new Probe("First", 0, 0, 5, 5, &log_, GUI_NOT_HANDLED));
    (void)back;
    Input in = uitest::key_in(SDLK_a);
    // The pointer is kept away from the probes, so the key calls below cannot be due to the mouse
    // being over them.
    in.x = 10;
    in.y = 10;
    in.ctrl = in.shift = true;
    step(in);
    // The mask leaves out the status bits outside 0xF0, such as any mouse state, so the comparison
    // is about the key and modifier bits alone.
    EXPECT_EQ(root_.status & 0xF0, GUI_STATUS_KEY | GUI_STATUS_CTRL | GUI_STATUS_SHIFT);
    // The key code carries the modifiers as added bits, so Ctrl+Shift+A differs from a plain A.
    EXPECT_EQ(root_.key, KEY_A | KEY_CTRLED_BIT | KEY_SHIFTED_BIT);
    EXPECT_TRUE(has(log_, "First.key"));
    EXPECT_TRUE(has(log_, "First.mods"));
    EXPECT_TRUE(has(log_, "Front.key"));
    EXPECT_FALSE(has(log_, "Second.key"));
    EXPECT_FALSE(has(log_, "Second.mods"));
    EXPECT_FALSE(has(log_, "Back.key"));

    // A child that handles the key hides it from its parent.
    log_.clear();
    // As the newest child, Taker becomes the first one and so takes the place of "First" in the
    // chain. Its GUI_HANDLED ends the key's way up before Front.
    GUIObject *taker = front->add_child(new Probe("Taker", 0, 0, 5, 5, &log_, GUI_HANDLED));
    (void)taker;
    step(uitest::key_in(SDLK_b));
    EXPECT_TRUE(has(log_, "Taker.key"));
    EXPECT_FALSE(has(log_, "Front.key"));
}

TEST_F(SkinGuiTest, AButtonInAWindowTakesTheClickFromTheWindow)
{
    GUIScreen *screen = new_screen();
    Window *window = static_cast<Window *>(screen->add(new LogWindow("Panel", 100, 100, 200, 150, &log_)));
    Button_clicks = 0;
    GUIObject *button = window->add_child(new Button("Go", 10, 10, count_click));
    // The rectangle is read after add_child, which has by then moved the button from window
    // coordinates to screen coordinates.
    const int bx = (button->rect.x1 + button->rect.x2) / 2, by = (button->rect.y1 + button->rect.y2) / 2;
    click(bx, by);
    EXPECT_EQ(Button_clicks, 1);
    // The button is a child of the window and is asked first; it takes the press, so the window's
    // handler does not run.
    EXPECT_FALSE(has(log_, "Panel.down"));

    // Released away from the button: no click.
    step(uitest::press_at(bx, by));
    // The pointer leaves the button while it is held. The release then happens elsewhere, so the
    // count stays at 1 and the button must not be left looking pressed.
    step(uitest::at(bx + 100, by + 100));
    step(uitest::release_at(bx + 100, by + 100));
    EXPECT_EQ(Button_clicks, 1);
    EXPECT_FALSE(static_cast<Button *>(button)->pressed);

    // A press on the window's own area reaches the window.
    click(window->rect.x2 - 3, window->rect.y2 - 3);
    EXPECT_TRUE(has(log_, "Panel.down"));
}

TEST_F(SkinGuiTest, LeavingAnObjectWhileHeldGivesMouseOutAndNoMouseUp)
{
    GUIScreen *screen = new_screen();
    screen->add(new Probe("P", 100, 100, 50, 50, &log_));
    step(uitest::at(120, 120));
    // The probe itself answers GUI_HANDLED, yet the frame returns GUI_NOT_HANDLED, so the result
    // of a frame is not simply the widget's answer passed on.
    EXPECT_EQ(step(uitest::press_at(120, 120)), GUI_NOT_HANDLED);
    EXPECT_TRUE(has(log_, "P.down"));
    log_.clear();
    step(uitest::at(300, 300));
    // The whole log is compared, so this also shows that leaving brings no "over" or "mods" call
    // in the same frame.
    EXPECT_EQ(log_, std::vector<std::string>{"P.out"});
    log_.clear();
    step(uitest::release_at(300, 300));
    // An object that was left while held gets no later "up". A widget that has to undo its pressed
    // state must do so in mouse_out.
    EXPECT_TRUE(log_.empty());
}

TEST_F(SkinGuiTest, DraggingKeepsAChildWindowInsideItsParentButNotATopLevelWindow)
{
    GUIScreen *screen = new_screen();
    Window *outer = static_cast<Window *>(screen->add(new Window("Outer", 100, 100, 300, 200)));
    Window *inner = static_cast<Window *>(outer->add_child(new Window("Inner", 10, 10, 80, 60)));
    // A point two pixels inside the caption, where a press starts a drag. It is taken before the
    // drag, because the rectangles move with the window.
    const int cx = inner->caption_rect.x1 + 2, cy = inner->caption_rect.y1 + 2;
    step(uitest::at(cx, cy));
    step(uitest::press_at(cx, cy));
    EXPECT_EQ(root_.drag_object, inner);
    // Outer spans x 100 to 400, and Inner is 80 wide, so a move of 400 would carry it far outside.
    // It stops with its right edge at 400 and its left at 320, moved but not squeezed.
    EXPECT_EQ(step(uitest::at(cx + 400, cy)), GUI_NOT_HANDLED);
    EXPECT_EQ(inner->rect.x2, outer->rect.x2);
    EXPECT_EQ(inner->rect.x2 - inner->rect.x1, 80);
    step(uitest::release_at(cx + 400, cy));
    // The end of the drag is checked after one more frame with the button up.
    step(uitest::wait(10));
    EXPECT_EQ(root_.drag_object, nullptr);

    const int ox = outer->caption_rect.x1 + 2, oy = outer->caption_rect.y1 + 2;
    // How far from the window's left edge the caption is grabbed. The window keeps this distance
    // to the pointer, so with the pointer at x 0 its left edge lies at -offset, off the screen.
    const int offset = ox - outer->rect.x1;
    step(uitest::at(ox, oy));
    step(uitest::press_at(ox, oy));
    ASSERT_EQ(root_.drag_object, outer);
    // Measured before the move, to show that the child travels along with its parent.
    const int inner_gap = inner->rect.x1 - outer->rect.x1;
    step(uitest::at(0, oy));
    EXPECT_EQ(outer->rect.x1, -offset);
    EXPECT_EQ(inner->rect.x1 - outer->rect.x1, inner_gap);
    step(uitest::release_at(0, oy));
}

TEST_F(SkinGuiTest, WithoutEventsNothingIsPolledButDeletionsAndDrawingGoOn)
{
    Closed.clear();
    GUIScreen *screen = new_screen();
    GUIObject *p = screen->add(new Probe("P", 0, 0, 600, 400, &log_));
    Window *gone = static_cast<Window *>(screen->add(new Window("Gone", 10, 10)));
    gone->on_close = note_close;
    // Set by hand, to show that a frame without events still wipes the old status.
    p->status = GUI_STATUS_OVER;
    // Queued by hand; the frame carries out the deletion and empties the list, although it handles
    // no events. The pointer gone is dangling after that.
    screen->pending_deletions.push_back(gone);
    // The click at (50, 50) lies inside P, which covers 600x400, so the empty log means that no
    // events were handed out and not that the click missed.
    EXPECT_EQ(step(uitest::click_at(50, 50), false), GUI_HANDLED);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(p->status, 0);
    EXPECT_EQ(Closed, std::vector<std::string>{"Gone"});
    EXPECT_TRUE(screen->pending_deletions.empty());
}

TEST_F(SkinGuiTest, TheWindowClickedLastGetsTheOverlapAndIsPaintedUnderTheOther)
{
    GUIScreen *screen = new_screen();
    Window *w1 = static_cast<Window *>(screen->add(new LogWindow("First", 100, 100, 200, 200, &log_)));
    Window *w2 = static_cast<Window *>(screen->add(new LogWindow("Second", 200, 200, 200, 200, &log_)));
    EXPECT_EQ(screen->first_object(), w2);
    // First covers 100 to 300 both ways and Second 200 to 400, so x 120 belongs to First alone,
    // while (250, 250) lies in both.
    click(120, 280);  // only the first window is there
    // The click moves the window to the front of the list and gives it the focus, which is why it
    // then also wins the overlap.
    EXPECT_EQ(screen->first_object(), w1);
    EXPECT_EQ(root_.focus, w1);
    log_.clear();
    click(250, 250);  // the overlap
    EXPECT_TRUE(has(log_, "First.down"));
    EXPECT_FALSE(has(log_, "Second.down"));

    // Events are off, so this frame draws without changing the order. The captions stand for their
    // windows: their places in the list of drawn texts give the order of painting.
    const auto texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); });
    int first_at = -1, second_at = -1;
    for (size_t i = 0; i < texts.size(); i++) {
        if (texts[i].text == "First") {
            first_at = (int)i;
        }
        if (texts[i].text == "Second") {
            second_at = (int)i;
        }
    }
    ASSERT_GE(first_at, 0);
    ASSERT_GE(second_at, 0);
    // First is at the head of the list yet is drawn earlier, so Second is painted over it. The
    // order for input and the order for drawing are thus not the same.
    EXPECT_LT(first_at, second_at);
}

// ---------------------------------------------------------------- widgets

TEST_F(SkinGuiTest, PlainButtonsTakeTheirTextSizeOrKeepAGivenWidthAndCentreTheText)
{
    GUIScreen *screen = new_screen();
    GUIObject *fit = screen->add(new Button("Launch", 20, 30));
    // Without a given size, the button is exactly as large as its text, with no margin.
    EXPECT_EQ(fit->rect.x2 - fit->rect.x1, text_w("Launch"));
    EXPECT_EQ(fit->rect.y2 - fit->rect.y1, text_h("Launch"));
    GUIObject *wide = screen->add(new Button("Dock", 20, 100, nullptr, 100));
    EXPECT_EQ(wide->rect.x2 - wide->rect.x1, 100);
    // A width passed at creation sets the fixed-width style by itself; the caller does not ask for
    // it.
    EXPECT_TRUE(wide->style & GUI_STYLE_FIXED_WIDTH);
    const auto texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); });
    bool seen = false;
    for (const auto &t : texts) {
        if (t.text == "Dock") {
            seen = true;
            // Half of the spare width goes to the left: a text 30 pixels wide would start at 20 +
            // (100 - 30) / 2 = 55.
            EXPECT_EQ(t.x, 20 + (100 - text_w("Dock")) / 2);
            EXPECT_EQ(t.r, 105);
        }
    }
    EXPECT_TRUE(seen);
}

TEST_F(SkinGuiTest, AToggleButtonInvertsOnEveryClick)
{
    GUIScreen *screen = new_screen();
    Button_clicks = 0;
    // GUI_STYLE_VARIANT makes a button a toggle. The two -1 values leave its width and height to
    // the text.
    Button *toggle = static_cast<Button *>(screen->add(new Button("Wire", 100, 100, count_click, -1, -1,
                                                                  GUI_STYLE_VARIANT)));
    const int x = toggle->rect.x1 + 2, y = toggle->rect.y1 + 2;
    click(x, y);
    EXPECT_TRUE(toggle->pressed);
    // Leaving a plain button resets it, but a toggle has to keep its state when the mouse goes
    // elsewhere.
    step(uitest::at(400, 400));
    EXPECT_TRUE(toggle->pressed);
    click(x, y);
    EXPECT_FALSE(toggle->pressed);
    // The callback runs for switching on and for switching off alike, so it has to look at pressed
    // to tell which it was.
    EXPECT_EQ(Button_clicks, 2);
}

TEST_F(SkinGuiTest, AnUnskinnedWindowFitsItsCaptionAndBoxes)
{
    GUIScreen *screen = new_screen();
    Window *w = static_cast<Window *>(screen->add(new Window("Status", 40, 60)));
    // The width is made of the caption, the widths of "X" and "-" for the two boxes, and 2 pixels
    // more.
    EXPECT_EQ(w->rect.x2, 40 + text_w("X") + text_w("Status") + text_w("-") + 2);
    EXPECT_EQ(w->client_rect.y1, 60 + 8 + gr_get_font_height());
    // With no height given and no children yet, the bottom edge is still 0, above the window's own
    // top at 60. It gets a real value when a child is added, as below.
    EXPECT_EQ(w->rect.y2, 0);
    EXPECT_EQ(w->caption_rect.x1, 40 + (w->rect.x2 - 40 - text_w("Status")) / 2);
    EXPECT_EQ(w->close_rect.x2, w->rect.x2);
    EXPECT_EQ(w->hide_rect.x2, w->close_rect.x1);

    // A child left of the client area is moved onto it; the window grows
    // around a wide child unless its width is fixed.
    GUIObject *child = w->add_child(new Button("Wide", -20, 4, nullptr, 300, 20));
    EXPECT_EQ(child->rect.x1, w->client_rect.x1);
    EXPECT_EQ(child->rect.y1, w->client_rect.y1 + 4);
    // The window ends one pixel beyond the child on both sides, which leaves room for its frame.
    EXPECT_EQ(w->rect.x2, child->rect.x2 + 1);
    EXPECT_EQ(w->rect.y2, child->rect.y2 + 1);

    Window *fixed = static_cast<Window *>(screen->add(new Window("Fixed", 40, 200, 100, 50)));
    fixed->add_child(new Button("Wide", 0, 0, nullptr, 300, 20));
    // 40 + 100 = 140 and 200 + 50 = 250: the given size holds, although the child is 300 wide and
    // sticks out.
    EXPECT_EQ(fixed->rect.x2, 140);
    EXPECT_EQ(fixed->rect.y2, 250);
}

TEST_F(SkinGuiTest, TheHideBoxCollapsesAndRestoresAndACollapsedWindowHidesItsChildren)
{
    GUIScreen *screen = new_screen();
    Window *w = static_cast<Window *>(screen->add(new Window("Notes", 100, 100, 200, 150)));
    w->add_child(new Text("Body", "inside", 0, 0));
    // The collapsed window keeps only its top row of the hide box.
    const int hx = (w->hide_rect.x1 + w->hide_rect.x2) / 2, hy = w->hide_rect.y1;
    // The same point is used for both clicks, so it has to lie in the hide box of the open window
    // and of the collapsed one.
    click(hx, hy);
    EXPECT_TRUE(w->style & GUI_STYLE_COLLAPSED);
    // A collapsed window is as high as its two borders together; its width is not part of the
    // check.
    EXPECT_EQ(w->rect.y2, 100 + w->border_top + w->border_bottom);
    auto texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); });
    for (const auto &t : texts) {
        EXPECT_NE(t.text, "inside");
    }
    click(hx, hy);
    EXPECT_FALSE(w->style & GUI_STYLE_COLLAPSED);
    // The full height comes back: 100 + 150 = 250.
    EXPECT_EQ(w->rect.y2, 250);
    texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); });
    bool seen = false;
    for (const auto &t : texts) {
        seen = seen || t.text == "inside";
    }
    EXPECT_TRUE(seen);

    // The close box deletes the window before the frame's drawing.
    Closed.clear();
    w->on_close = note_close;
    // Deletes w. The rectangles are read for the arguments before the click runs; nothing may use
    // w afterwards, which is why the next checks go through Closed and the screen.
    click((w->close_rect.x1 + w->close_rect.x2) / 2, (w->close_rect.y1 + w->close_rect.y2) / 2);
    EXPECT_EQ(Closed, std::vector<std::string>{"Notes"});
    EXPECT_EQ(screen->first_object(), nullptr);
}

TEST_F(SkinGuiTest, ACaptionlessFixedWindowDrawsOnlyItsFrameAndNeverDrags)
{
    GUIScreen *screen = new_screen();
    // For a window, GUI_STYLE_VARIANT means no caption. The client area then starts one pixel
    // below the top, at 101, since just the frame line is above it.
    Window *w = static_cast<Window *>(
        screen->add(new Window("Bar", 100, 100, 200, 40, GUI_STYLE_FIXED_POSITION | GUI_STYLE_VARIANT)));
    EXPECT_EQ(w->client_rect.y1, 101);
    recording_renderer::clear();
    const auto texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); });
    EXPECT_TRUE(texts.empty());
    // One line for each side of the frame; a caption or its boxes would add to the count or to the
    // texts.
    EXPECT_EQ(recording_renderer::count("gf_line"), 4);
    // The press is near the top left corner, where a window with a caption could be grabbed, so a
    // drag would show if the style did not prevent it.
    step(uitest::at(102, 102));
    step(uitest::press_at(102, 102));
    step(uitest::at(300, 300));
    EXPECT_EQ(root_.drag_object, nullptr);
    EXPECT_EQ(w->rect.x1, 100);
    step(uitest::release_at(300, 300));
}

TEST_F(SkinGuiTest, TextWrapsAtAFixedParentsClientEdgeOrElseAtTheClipEdge)
{
    const char *words = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";
    GUIScreen *screen = new_screen();
    // The width is fixed at 120, so the window cannot grow and the text has to break at its client
    // edge.
    Window *narrow = static_cast<Window *>(
        screen->add(new Window("Narrow", 10, 10, 120, 300, GUI_STYLE_FIXED_POSITION | GUI_STYLE_VARIANT)));
    Text *in_fixed = static_cast<Text *>(narrow->add_child(new Text("T", words, 0, 0)));
    EXPECT_GT(in_fixed->line_count, 3);
    EXPECT_LE(in_fixed->rect.x2, narrow->client_rect.x2);
    EXPECT_EQ(in_fixed->rect.y2 - in_fixed->rect.y1, in_fixed->line_count * gr_get_font_height());

    // The -1 values leave the size open. Here the text runs on to the clip edge of the screen and
    // the window then grows around it, one pixel beyond on both sides.
    Window *loose = static_cast<Window *>(
        screen->add(new Window("Loose", 500, 300, -1, -1, GUI_STYLE_FIXED_POSITION | GUI_STYLE_VARIANT)));
    Text *in_loose = static_cast<Text *>(loose->add_child(new Text("T", words, 0, 0)));
    EXPECT_GT(in_loose->line_count, 1);
    EXPECT_LE(in_loose->rect.x2, gr_screen.clip_right);
    EXPECT_EQ(loose->rect.x2, in_loose->rect.x2 + 1);
    EXPECT_EQ(loose->rect.y2, in_loose->rect.y2 + 1);

    // A label lets presses through to its parent.
    EXPECT_EQ(in_loose->mouse_down(0.0f), GUI_NOT_HANDLED);
    EXPECT_EQ(in_loose->key_press(0.0f), GUI_NOT_HANDLED);

    // Drawn line by line from the client corner.
    const auto texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10), false); });
    int lines = 0;
    for (const auto &t : texts) {
        // Both windows draw the same words, so the left edge tells them apart: Narrow stands at x
        // 10 and Loose at x 500.
        if (t.x == in_fixed->client_rect.x1) {
            EXPECT_EQ(t.y, in_fixed->client_rect.y1 + lines * gr_get_font_height());
            lines++;
        }
    }
    EXPECT_EQ(lines, in_fixed->line_count);
}

TEST_F(SkinGuiTest, AnImageAnimShowsWhatItsNameLoadsAndDrawsNothingWithoutIt)
{
    // Our animation writer's four frames at 10 per second, and a still
    // picture by ImageMagick.
    std::filesystem::create_directories(ui_.game_root() + "/data/interface");
    testutil::ChildResult r = testutil::run_program(
        std::string(TEST_BINARY_DIR) + "/tools/anigen",
        {"-o", ui_.game_root() + "/data/interface/blast.ani", "--fps", "10", "--keyframes", "all", "--pattern",
         "square", "--size", "40x30", "--frames", "4"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    r = testutil::run_program("/usr/bin/convert",
                              {"-size", "24x16", "xc:red", "-colors", "256", "-type", "Palette", ui_.game_root() + "/data/interface/plate.pcx"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // Done after both pictures are written, so that the game's file lookup can find them by name
    // in the rows below.
    ui_.rescan();

    struct row {
        const char *image;
        int frames, w, h;  // frames 0: nothing loads
        int fixed_w;       // a width given at creation, or -1
    };
    const row rows[] = {{"blast", 4, 40, 30, -1}, {"plate", 1, 24, 16, -1}, {"blast", 4, 100, 30, 100},
                        {"nosuch", 0, 0, 0, -1},  {"", 0, 0, 0, -1}};
    // Each row makes its own screen and deletes it at the end, so the name "Pic" never meets an
    // older object of that name.
    for (const row &c : rows) {
        SCOPED_TRACE(std::string("image '") + c.image + "' width " + std::to_string(c.fixed_w));
        GUIScreen *screen = new_screen();
        ImageAnim *image = static_cast<ImageAnim *>(screen->add(new ImageAnim("Pic", c.image, 90, 100, c.fixed_w)));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->type, GUI_TYPE_IMAGEANIM);
        EXPECT_EQ(image->image_name, c.image);
        EXPECT_EQ(image->total_frames, c.frames);
        EXPECT_EQ(image->rect.x1, 90);
        EXPECT_EQ(image->rect.y1, 100);
        recording_renderer::clear();
        // Only 10 ms pass, less than the 100 ms of one frame at 10 per second, so the animation
        // still shows its first frame, whose handle is image->bitmap.
        step(uitest::wait(10), false);
        if (c.frames == 0) {
            EXPECT_EQ(image->bitmap, -1);
            // No picture replaces the width of -1 given at creation, so the right edge is 90 - 1 =
            // 89, left of the left edge.
            EXPECT_EQ(image->rect.x2, 89);
            EXPECT_EQ(image->refresh_size(), GUI_NOT_HANDLED);
            EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);
        } else {
            ASSERT_GE(image->bitmap, 0);
            // In the third row the width of 100 given at creation wins over the picture's own 40.
            EXPECT_EQ(image->rect.x2 - image->rect.x1, c.w);
            EXPECT_EQ(image->rect.y2 - image->rect.y1, c.h);
            ASSERT_NE(recording_renderer::last("gf_set_bitmap"), nullptr);
            EXPECT_EQ((int)recording_renderer::last("gf_set_bitmap")->args[0], image->bitmap);
        }
        if (c.frames == 4 && c.fixed_w < 0) {
            // A loop of 0.4 s: each tenth of a second the next frame, then
            // the first again.
            std::vector<int> shown;
            // The clock already stands at 10 ms, so the draws fall at 110, 210, 310, 410 and 510
            // ms. With a loop of 400 ms the fourth is at 10 ms again, frame 0, and the fifth at
            // 110, frame 1.
            for (int i = 0; i < 5; i++) {
                recording_renderer::clear();
                step(uitest::wait(100), false);
                // The frames have consecutive handles, so the difference from the first one is the
                // frame number.
                shown.push_back((int)recording_renderer::last("gf_set_bitmap")->args[0] - image->bitmap);
            }
            EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 0, 1}));
            EXPECT_EQ(image->play_state, GUI_IMAGEANIM_PLAYING);
        }
        if (c.frames == 1) {
            EXPECT_EQ(image->play_state, GUI_IMAGEANIM_STOPPED);
        }
        // Deleting the screen gives the image back: a new load makes its
        // slot afresh.
        const int handle = image->bitmap;
        // The image dies with its screen, which is why its handle was copied before this line.
        delete screen;
        if (handle >= 0) {
            EXPECT_EQ(bm_get_info(handle), -1);
        }
    }
}

// ---------------------------------------------------------------- skins

const char *const Skin_table =
    "; skins for the tests\n"
    "#Head\n"
    "<Button>\n"
    "+Name: Headed\n"
    "+Coords: (7 8)\n"
    "</Button>\n"
    "#Test\n"
    "<Button>\n"
    "+Size: (50 20)\n"
    "</Button>\n"
    "<Button>\n"
    "+Name: Named\n"
    "+Coords: (-10 5)\n"
    "</Button>\n"
    "<Text>\n"
    "+Name: Label\n"
    "+Coords: (300 300)\n"
    "</Text>\n"
    "<Window>\n"
    "+Name: Win\n"
    "+Coords: (20 30)\n"
    "+Size: (200 100)\n"
    "+Caption: capimg\n"
    "<Text>\n"
    "+Name: Label\n"
    "+Coords: (4 6)\n"
    "</Text>\n"
    "</Window>\n"
    "#Test\n"
    "<Button>\n"
    "+Name: Named\n"
    "+Coords: (1 1)\n"
    "</Button>\n"
    "#End\n";

// Adds the pictures that the tables name to the test's game tree. They have to be there before
// read_table, which rescans the tree and then loads the skins.
class SkinTableTest : public SkinGuiTest {
protected:
    void SetUp() override
    {
        SkinGuiTest::SetUp();
        const std::string art = ui_.game_root() + "/data/interface";
        std::filesystem::create_directories(art);
        ASSERT_TRUE(uitest::make_flat_pcx(art + "/capimg.pcx", 64, 12, "blue"));
        ASSERT_TRUE(uitest::make_flat_pcx(art + "/clicked.pcx", 30, 10, "red"));
        // Overwriting is allowed, so a copy already in the directory does not make this throw.
        std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/interface/boom.ani", art + "/boom.ani",
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(SkinTableTest, ATableOfOnlyEndGivesNoSectionsAndIsRead)
{
    read_table("#End\n");
    EXPECT_TRUE(root_.class_info_read);
    EXPECT_TRUE(root_.class_info.name.empty());
    // The list of sections is a ring through class_info itself; with no sections it points back to
    // itself and not to null. Code that walks it must stop at the head.
    EXPECT_EQ(root_.class_info.next, &root_.class_info);
    EXPECT_EQ(new_screen("Test")->skin, nullptr);
}

TEST_F(SkinTableTest, ScreensAndWidgetsFindTheirEntriesByNameThenByType)
{
    read_table(Skin_table);
    ASSERT_TRUE(root_.class_info_read);
    GUIScreen *screen = new_screen("Test");
    ASSERT_NE(screen->skin, nullptr);
    // Two sections of one name: the earlier one.
    GUIObject *named = screen->add(new Button("Named", 0, 0));
    ASSERT_NE(named->skin, nullptr);
    EXPECT_EQ(named->skin->name, "Named");
    // A negative coordinate counts from the right clip edge: -10 gives clip_right - 10. The later
    // "#Test" section says (1 1), so this also shows which section was used.
    EXPECT_EQ(named->rect.x1, gr_screen.clip_right - 10);
    EXPECT_EQ(named->rect.y1, gr_screen.clip_top + 5);
    // The entry "Named" gives no size, and the 50x20 of the nameless button entry is not mixed in:
    // the width is that of the text.
    EXPECT_EQ(named->rect.x2 - named->rect.x1, text_w("Named"));

    GUIObject *other = screen->add(new Button("Other", 33, 44));
    // No entry is called "Other", so the nameless button entry serves. It has a size but no
    // position, so the button stays at (33, 44) and ends at (83, 64), with both sides fixed.
    ASSERT_NE(other->skin, nullptr);
    EXPECT_TRUE(other->skin->name.empty());
    EXPECT_EQ(other->rect.x1, 33);
    EXPECT_EQ(other->rect.x2, 33 + 50);
    EXPECT_EQ(other->rect.y2, 44 + 20);
    EXPECT_TRUE(other->style & GUI_STYLE_FIXED_WIDTH);
    EXPECT_TRUE(other->style & GUI_STYLE_FIXED_HEIGHT);

    // A named child entry places the child in its parent's client area.
    Window *win = static_cast<Window *>(screen->add(new Window("Win", 0, 0)));
    EXPECT_EQ(win->rect.x1, gr_screen.clip_left + 20);
    EXPECT_EQ(win->rect.x2, win->rect.x1 + 200);
    // The entry names a picture for the caption alone, so the other parts have no piece. Drawing
    // code has to expect null from piece().
    ASSERT_NE(win->skin->piece(GUI_WINDOW_CAPTION), nullptr);
    EXPECT_GE(win->skin->piece(GUI_WINDOW_CAPTION)->images[GUI_IMAGE_NORMAL], 0);
    EXPECT_EQ(win->skin->piece(GUI_WINDOW_BORDER), nullptr);
    EXPECT_EQ(win->skin->piece(GUI_WINDOW_CLOSER), nullptr);
    GUIObject *label = win->add_child(new Text("Label", "hello", 0, 0));
    ASSERT_NE(label->skin, nullptr);
    // The table has two entries called "Label". The one nested in "Win" is used, giving (4 6) from
    // the client corner, and not the top one with (300 300).
    EXPECT_EQ(label->rect.x1, win->client_rect.x1 + 4);
    EXPECT_EQ(label->rect.y1, win->client_rect.y1 + 6);
    EXPECT_TRUE(label->skin->pieces.empty());

    // Under a parent without skin, no skin, even with a matching top entry.
    Window *plain = static_cast<Window *>(screen->add(new Window("Plain", 100, 100)));
    // The one window entry in "#Test" is named "Win", and there is no nameless one to fall back
    // on, so "Plain" gets no skin.
    EXPECT_EQ(plain->skin, nullptr);
    GUIObject *bare = plain->add_child(new Text("Label", "hello", 0, 0));
    EXPECT_EQ(bare->skin, nullptr);

    // The file's first section serves its screen too.
    GUIScreen *head = new_screen("Head");
    ASSERT_NE(head->skin, nullptr);
    EXPECT_EQ(head->add(new Button("Headed", 0, 0))->rect.x1, gr_screen.clip_left + 7);
    // Section names are compared with their case: "test" does not find "#Test".
    EXPECT_EQ(new_screen("test")->skin, nullptr);
}

TEST_F(SkinTableTest, AButtonAnimationGivesItsStateImagesAndNamedImagesReplaceThem)
{
    read_table("#Anim\n"
               "<Button>\n+Name: Plain\n+Button: boom\n</Button>\n"
               "<Button>\n+Name: Clicky\n+Button: boom\n+Clicked: clicked\n</Button>\n"
               "#End\n");
    GUIScreen *screen = new_screen("Anim");
    GUIObject *plain = screen->add(new Button("Plain", 0, 0));
    GUIObject *clicky = screen->add(new Button("Clicky", 0, 100));
    const ClassInfoEntry *p = plain->skin->piece(GUI_BUTTON_IMAGE);
    ASSERT_NE(p, nullptr);
    const int first = p->images[GUI_IMAGE_NORMAL];
    ASSERT_GE(first, 0);
    // The state pictures are frames of one animation: over is frame 1, pressed frame 3 and
    // disabled frame 4, counted from the normal one at 0.
    EXPECT_EQ(p->images[GUI_IMAGE_OVER], first + 1);
    EXPECT_EQ(p->images[GUI_IMAGE_PRESSED], first + 3);
    EXPECT_EQ(p->images[GUI_IMAGE_DISABLED], first + 4);
    const ClassInfoEntry *c = clicky->skin->piece(GUI_BUTTON_IMAGE);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->images[GUI_IMAGE_PRESSED], 0);
    // "+Clicked" names a picture of its own, so the pressed state no longer points to frame 3 of
    // the animation.
    EXPECT_NE(c->images[GUI_IMAGE_PRESSED], c->images[GUI_IMAGE_NORMAL] + 3);

    // The skinned button takes its image's size and draws the mouse-over
    // image while the mouse is over it.
    int w = 0, h = 0;
    bm_get_info(first, &w, &h);
    EXPECT_EQ(plain->rect.x2 - plain->rect.x1, w);
    // The first frame brings the mouse over the button. The record is then cleared, so that the
    // next frame's drawing is looked at alone.
    step(uitest::at(plain->rect.x1 + 1, plain->rect.y1 + 1));
    recording_renderer::clear();
    step(uitest::wait(10));
    bool over_drawn = false;
    for (const auto &call : recording_renderer::calls()) {
        if (call.name == "gf_set_bitmap" && !call.args.empty() && (int)call.args[0] == first + 1) {
            over_drawn = true;
        }
    }
    EXPECT_TRUE(over_drawn);
}

TEST_F(SkinTableTest, AMisnamedClosingTagAbandonsTheReadingWithTheSectionsSoFar)
{
    // The setting is global, so the old value is kept and put back right after the reading; other
    // tests would otherwise run with the changed one.
    const int saved = Cmdline_noparseerrors;
    Cmdline_noparseerrors = 1;
    // The third section opens a <Window> and closes it with </Button>. The two sections before it
    // are complete, and they are what should survive.
    read_table("#First\n<Button>\n+Name: A\n</Button>\n"
               "#Second\n<Button>\n+Name: B\n</Button>\n"
               "#Broken\n<Window>\n+Name: W\n</Button>\n"
               "\n\n\n\n\n\n\n#End\n");
    Cmdline_noparseerrors = saved;
    // The flag stays false after an abandoned reading, although sections were kept, so it tells a
    // complete reading and not whether skins exist.
    EXPECT_FALSE(root_.class_info_read);
    // The report names the closing tag that was expected, not the one found.
    EXPECT_NE(std::string(parse_last_report()).find("</Window>"), std::string::npos)
        << parse_last_report();
    EXPECT_NE(new_screen("Second")->skin, nullptr);

    // A second reading after a complete one starts afresh.
    testutil::WarningRecorder warnings;
    read_table("#End\n");
    EXPECT_TRUE(root_.class_info_read);
    read_table("#End\n");
    EXPECT_TRUE(warnings.contains("Class info is being parsed twice"));
    // The sections of the broken table are gone after the later readings: "Second" had a skin
    // above and has none now.
    EXPECT_EQ(new_screen("Second")->skin, nullptr);
}

}  // namespace
