// The cutscene viewer headless: the list of viewable cutscenes with its
// colours, the keys and buttons with their sounds and events, and a failed
// play answered through the popup's frame hook.

#include "cutscene/cutscenes.h"
#include "cutscene/cutscenes_internal.h"

#include "../menuui/techscreens_fixture.h"

#include "graphics/font.h"

#include <string>
#include "popup/popup_internal.h"

using namespace techtest;
using uitest::at;
using uitest::press_at;
using uitest::release_at;
using uitest::key_in;
using uitest::texts_drawn_by;

namespace {

// Each test runs the viewer's real screen code on a table of four cutscenes whose movie files do
// not exist, so a cutscene can be listed and selected but not played. SetUp writes the table and
// loads it, open() chooses by bit mask which entries are viewable, and step() feeds one frame of
// input and returns the sounds it made. Results are read from the screen's globals, the posted
// events, the drawn texts and the popup. TearDown puts back the globals, which outlive a test.
class ViewerTest : public TabScreenTest {
protected:
    void SetUp() override
    {
        TabScreenTest::SetUp();
        std::string table = "#Cutscenes\n";
        for (int i = 0; i < 4; i++) {
            table += "$Filename: nomovie" + std::to_string(i) + ".mve\n$Name: Cutscene " + std::to_string(i) +
                     "\n$Description:\nAbout cutscene " + std::to_string(i) + ".\n$end_multi_text\n$cd: 1\n";
        }
        // The order matters: the table has to be on disk before the rescan, and the rescan has to
        // come before cutscene_init, which loads the table.
        testutil::write_file(game() + "/data/tables/cutscenes.tbl", table + "#End\n");
        rescan();
        cutscene_init();
    }
    void TearDown() override
    {
        if (open_) {
            cutscenes_screen_close();
        }
        cutscene_free_descriptions();
        Num_cutscenes = 0;
        Cutscenes_viewable = 1;
        TabScreenTest::TearDown();
    }
    void open(uint32_t viewable)
    {
        // Bit i of the mask makes table entry i viewable. It is set before the screen opens
        // because the list is built from it at that point.
        Cutscenes_viewable = viewable;
        cutscenes_screen_init();
        open_ = true;
        // Drops whatever was posted while opening, so that a later take_events sees only what the
        // test's own input caused.
        take_events();
    }
    std::vector<int> step(const Input &in) { return sounds_of(cutscenes_screen_do_frame, in); }
    bool open_ = false;
};

TEST_F(ViewerTest, ListsTheViewableCutscenesWithTheSelectionInItsColour)
{
    open(1u | 4u | 8u);
    ASSERT_EQ(Cutscene_list_count, 3);
    EXPECT_EQ(Cutscene_list[1], 2);
    const std::vector<uitest::DrawnText> drawn = texts_drawn_by([&]() { frame(cutscenes_screen_do_frame, at(5, 5)); });
    std::vector<std::string> names;
    for (const uitest::DrawnText &t : drawn) {
        if (t.text.rfind("Cutscene ", 0) == 0) {
            names.push_back(t.text);
            if (t.text == "Cutscene 0") {
                // Packs the three channels into one decimal number, three digits each: 185, 185,
                // 255 reads as 185185255, and a failure prints the whole colour.
                EXPECT_EQ(t.r * 1000000 + t.g * 1000 + t.b, 185185255);
            } else {
                EXPECT_EQ(t.r * 1000000 + t.g * 1000 + t.b, 105105105);
            }
        }
        if (t.text == "About cutscene 0.") {
            EXPECT_EQ(t.x, 9);
            EXPECT_EQ(t.y, 378);
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Cutscene 0", "Cutscene 2", "Cutscene 3"}));
}

TEST_F(ViewerTest, BeforeAnyMovieOnlyTheFirstIsListed)
{
    // Opens the screen by hand, because open() would overwrite the mask that this test wants to
    // see as cutscene_init leaves it.
    cutscene_init();
    cutscenes_screen_init();
    // Tells TearDown to close the screen, which open() would otherwise have done.
    open_ = true;
    EXPECT_EQ(Cutscene_list_count, 1);
    EXPECT_EQ(Cutscene_list[0], 0);
}

TEST_F(ViewerTest, UpAndDownMoveTheSelectionWithTheirSounds)
{
    open(0xf);
    EXPECT_EQ(step(key_in(SDLK_UP)), std::vector<int>{10});
    EXPECT_EQ(Cutscene_selected_line, 0);
    EXPECT_EQ(step(key_in(SDLK_DOWN)), std::vector<int>{9});
    EXPECT_EQ(Cutscene_selected_line, 1);
    step(key_in(SDLK_DOWN));
    step(key_in(SDLK_DOWN));
    EXPECT_EQ(step(key_in(SDLK_DOWN)), std::vector<int>{10});
    EXPECT_EQ(Cutscene_selected_line, 3);
    // Every line is visible: Page Down is refused and changes nothing.
    EXPECT_EQ(step(key_in(SDLK_PAGEDOWN)), std::vector<int>{10});
    EXPECT_EQ(Cutscene_scroll_offset, 0);
    EXPECT_EQ(step(key_in(SDLK_PAGEUP)), std::vector<int>{10});
}

TEST_F(ViewerTest, ClicksSelectListedLinesOnly)
{
    open(0xf);
    const int h = gr_get_font_height();
    step(at(20, 117 + 2 * h + 1));
    step(press_at(20, 117 + 2 * h + 1));
    step(release_at(20, 117 + 2 * h + 1));
    EXPECT_EQ(Cutscene_selected_line, 2);
    // Below the last line: the selection stays.
    step(at(20, 117 + 6 * h + 1));
    step(press_at(20, 117 + 6 * h + 1));
    step(release_at(20, 117 + 6 * h + 1));
    EXPECT_EQ(Cutscene_selected_line, 2);
}

TEST_F(ViewerTest, TabsAndKeysPostTheirEvents)
{
    struct key_case {
        Input in;
        int event;
        int sound;
    };
    const key_case cases[] = {
        {key_in(SDLK_TAB), GS_EVENT_CREDITS, 5},
        {ctrl_key(SDLK_DOWN), GS_EVENT_CREDITS, 5},
        {shift_key_in(SDLK_TAB), GS_EVENT_SIMULATOR_ROOM, 5},
        {ctrl_key(SDLK_UP), GS_EVENT_SIMULATOR_ROOM, 5},
        {key_in(SDLK_ESCAPE), GS_EVENT_MAIN_MENU, -1},
        {key_in(SDLK_F2), GS_EVENT_OPTIONS_MENU, -1},
        {ctrl_key(SDLK_RETURN), GS_EVENT_MAIN_MENU, 7},
    };
    open(1);
    for (const key_case &c : cases) {
        const std::vector<int> sounds = step(c.in);
        // Ctrl+Enter is also the exit button's hotkey: both post the event.
        const std::vector<int> events = take_events();
        ASSERT_FALSE(events.empty()) << "key " << c.in.key;
        for (int e : events) {
            EXPECT_EQ(e, c.event) << "key " << c.in.key;
        }
        // A sound of -1 means that the case makes no claim about sounds.
        if (c.sound >= 0) {
            EXPECT_EQ(sounds, std::vector<int>{c.sound}) << "key " << c.in.key;
        }
    }
    // The tech database tab, clicked.
    step(at(10, 5));
    step(press_at(10, 5));
    step(release_at(10, 5));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_TECH_MENU});
}

TEST_F(ViewerTest, PlayWithAnEmptyListDoesNothing)
{
    open(0);
    ASSERT_EQ(Cutscene_list_count, 0);
    // The local variable already hides the fixture's run() inside its own initialiser, hence
    // "this->".
    const popuptest::PopupRun run = this->run({}, [&]() { frame(cutscenes_screen_do_frame, key_in(SDLK_RETURN)); });
    EXPECT_EQ(run.frames, 1);  // the screen's own flip, no popup
    EXPECT_FALSE(run.sounds.count(28));
}

TEST_F(ViewerTest, AFailedPlayShowsThePopupUntilItIsAnswered)
{
    open(0xf);
    step(key_in(SDLK_DOWN));
    // The Return in the list answers the popup; the one given to frame() asks for the movie and so
    // brings the popup up.
    const popuptest::PopupRun run =
        this->run({key_in(SDLK_RETURN)}, [&]() { frame(cutscenes_screen_do_frame, key_in(SDLK_RETURN)); });
    EXPECT_FALSE(run.capped);
    EXPECT_GT(run.frames, 1);
    EXPECT_TRUE(run.sounds.count(28));
    EXPECT_STREQ(Popup_info.raw_text, "Unable to play movie Cutscene 1.");
    EXPECT_FALSE(popup_active());
}

TEST_F(ViewerTest, TableTextsAreShownAsTextNotFormats)
{
    // The name and file name hold "%s" and "%n", which would be expanded, or write through a stray
    // argument, if the text were ever used as a format string. The popup must show them unchanged.
    testutil::write_file(game() + "/data/tables/cutscenes.tbl",
                         "#Cutscenes\n$Filename: none%s.mve\n$Name: 100%s %n done\n$Description:\nd\n"
                         "$end_multi_text\n$cd: 1\n#End\n");
    rescan();
    cutscene_init();
    open(1);
    const popuptest::PopupRun run =
        this->run({key_in(SDLK_RETURN)}, [&]() { frame(cutscenes_screen_do_frame, key_in(SDLK_RETURN)); });
    EXPECT_STREQ(Popup_info.raw_text, "Unable to play movie 100%s %n done.");
}

}  // namespace
