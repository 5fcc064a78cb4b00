// The fiction viewer headless on the kit's root with scripted input and the
// recording renderer: the widgets it builds and where they land for buttons
// of different widths, its three actions, and entering and leaving.
#include "../lab/skingui_fixture.h"

#include "missionui/fictionviewer.h"
#include "missionui/fictionviewer_internal.h"
#include "parse/textutil.h"

#include <algorithm>
#include <cstring>

namespace {

using skintest::SkinGuiTest;

// Builds the story screen with fiction_viewer_init, feeds it scripted input one frame at a time
// and checks the widgets, the events posted and the drawing calls. A skin table has to be read
// into Gui_root before the screen is built, since sizes and skins are taken up at that point. The
// screen and the root are globals shared by the tests, so TearDown closes the one and empties the
// other; closing is harmless when a test has already done it.
class FictionViewerTest : public SkinGuiTest {
protected:
    void TearDown() override
    {
        fiction_viewer_close();
        Gui_root.clear_class_info();
        Gui_root.class_info.entries.clear();
        Gui_root.class_info.name.clear();
        SkinGuiTest::TearDown();
    }
    // Reads the table into the program's root.
    void read_root_table(const std::string &text)
    {
        read_table(text, "fv_skins.tbl");
        // What an earlier table left in the root is dropped first, so the rows of a test that
        // reads several tables do not mix.
        Gui_root.clear_class_info();
        gui_parse_interface_table(&Gui_root, "fv_skins.tbl");
    }
    void step(const uitest::Input &in)
    {
        // The input is queued ahead of the frame that is to consume it.
        ui_.queue(in);
        fiction_viewer_do_frame((float)in.dt_ms / 1000.0f);
    }
    void click_on(const GUIObject *object)
    {
        const int x = (object->rect.x1 + object->rect.x2) / 2, y = (object->rect.y1 + object->rect.y2) / 2;
        // Pointing, pressing and releasing take a frame each, so the screen sees the button go
        // down and come up over the same object.
        step(uitest::at(x, y));
        step(uitest::press_at(x, y));
        step(uitest::release_at(x, y));
    }
    // The screen's top-level object of the name, or null.
    static GUIObject *object(const char *object_name)
    {
        // Walks the siblings at the top level and does not descend: the story's text object lies
        // inside the window and is reached through first_child.
        for (GUIObject *o = Fiction_viewer_screen->first_object(); o; o = o->next_sibling()) {
            if (o->name == object_name) {
                return o;
            }
        }
        return nullptr;
    }
};

TEST_F(FictionViewerTest, TheScreenHoldsTheButtonRowTheImageAndTheStoryWindow)
{
    // No table has been read here, so the positions below are the screen's own defaults.
    fiction_viewer_init();
    ASSERT_NE(Fiction_viewer_screen, nullptr);
    EXPECT_EQ(Fiction_viewer_screen->name, "Storybook");
    EXPECT_EQ(Gui_root.first_screen(), Fiction_viewer_screen);

    GUIObject *cont = object("Continue"), *help = object("Help"), *options = object("Options");
    ASSERT_TRUE(cont && help && options);
    EXPECT_EQ(cont->type, GUI_TYPE_BUTTON);
    EXPECT_EQ(cont->rect.x1, 0);
    EXPECT_EQ(cont->rect.y1, 0);
    EXPECT_EQ(cont->rect.x2, text_w("Continue"));
    // The row leaves 10 pixels between buttons: were Continue 60 wide and Help 30, Help would
    // start at 70 and Options at 110.
    EXPECT_EQ(help->rect.x1, text_w("Continue") + 10);
    EXPECT_EQ(help->rect.y1, 0);
    EXPECT_EQ(options->rect.x1, text_w("Continue") + 10 + text_w("Help") + 10);

    GUIObject *image = object("Image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, GUI_TYPE_IMAGEANIM);
    EXPECT_EQ(image->rect.x1, 90);
    EXPECT_EQ(image->rect.y1, 100);

    GUIObject *window = object("Fiction viewer");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->type, GUI_TYPE_WINDOW);
    EXPECT_EQ(window->rect.x1, 50);
    EXPECT_EQ(window->rect.y1, 50);
    // Both of the top two style bits have to be set; the cast to unsigned keeps the highest bit
    // from acting as a sign.
    EXPECT_EQ((unsigned)window->style & 0xc0000000u, 0xc0000000u);
    Text *content = static_cast<Text *>(window->first_child());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->name, "Content");
    EXPECT_EQ(content->next_sibling(), nullptr);
    EXPECT_EQ(content->text, Fiction_viewer_story);
    EXPECT_EQ(content->rect.x1, 51);
    EXPECT_EQ(content->rect.y1, 51);
    EXPECT_GT(content->line_count, 5);
    // The window is fitted to its text with a pixel of border: the text starts at 51 in a window
    // at 50, and text ending at 300 would put the window's edge at 301.
    EXPECT_EQ(window->rect.y2, content->rect.y2 + 1);

    // The story: a title line, a blank line, tab-indented paragraphs.
    const std::string story = Fiction_viewer_story;
    const size_t title_end = story.find('\n');
    ASSERT_NE(title_end, std::string::npos);
    EXPECT_GT(title_end, 0u);
    // Three characters from the title's end: the newline closing the title, the one forming the
    // blank line, and the first paragraph's tab.
    EXPECT_EQ(story.compare(title_end, 3, "\n\n\t"), 0);
    EXPECT_GE(std::count(story.begin(), story.end(), '\t'), 3);
}

TEST_F(FictionViewerTest, WiderButtonsPushTheFollowingOnesRight)
{
    struct row {
        int continue_w, help_w;  // 0: the caption's own width
    };
    // In the last row Help starts at 37 + 10 = 47 and Options at 47 + 61 + 10 = 118. The other two
    // rows mix one set width with one taken from the caption.
    const row rows[] = {{150, 0}, {0, 100}, {37, 61}};
    for (const row &r : rows) {
        std::string table = "#Storybook\n";
        // A zero leaves the button out of the table altogether, which is how it keeps its
        // caption's width.
        if (r.continue_w) {
            table += "<Button>\n+Name: Continue\n+Size: (" + std::to_string(r.continue_w) + " 20)\n</Button>\n";
        }
        if (r.help_w) {
            table += "<Button>\n+Name: Help\n+Size: (" + std::to_string(r.help_w) + " 20)\n</Button>\n";
        }
        table += "#End\n";
        read_root_table(table);
        fiction_viewer_init();
        const int w1 = r.continue_w ? r.continue_w : text_w("Continue");
        const int w2 = r.help_w ? r.help_w : text_w("Help");
        SCOPED_TRACE(table);
        EXPECT_EQ(object("Continue")->rect.x2 - object("Continue")->rect.x1, w1);
        EXPECT_EQ(object("Help")->rect.x1, w1 + 10);
        EXPECT_EQ(object("Options")->rect.x1, w1 + 10 + w2 + 10);
        // Closed in each round, so the next row's screen is built from the next table.
        fiction_viewer_close();
    }
}

TEST_F(FictionViewerTest, TheBundledSkinWindowHoldsTheWholeStoryAndTheBurstPlaysBesideIt)
{
    // The animation has to be in the test's own root before the screen is built, or the image
    // would have no bitmap to load.
    testutil::write_file(ui_.game_root() + "/data/interface/boom.ani",
                         testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/interface/boom.ani"));
    read_root_table(testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/tables/interface.tbl"));
    ASSERT_TRUE(Gui_root.class_info_read);
    fiction_viewer_init();
    ASSERT_NE(Fiction_viewer_screen->skin, nullptr);
    GUIObject *window = object("Fiction viewer");
    EXPECT_EQ(window->rect.x1, 50);
    EXPECT_EQ(window->rect.y1, 50);
    // It stays inside the smaller interface's screen.
    EXPECT_LT(window->rect.x2, 640);
    EXPECT_LT(window->rect.y2, 480);
    Text *content = static_cast<Text *>(window->first_child());
    const int avail = window->client_rect.x2 - window->client_rect.x1;
    int lengths[GUI_TEXT_MAX_LINES];
    const char *starts[GUI_TEXT_MAX_LINES];
    // Splits the whole story again at the window's inner width; equal counts show that the text
    // object wrapped at that width and lost no line.
    const int all_lines = split_text_into_lines(Fiction_viewer_story, avail, lengths, starts, GUI_TEXT_MAX_LINES);
    EXPECT_EQ(content->line_count, all_lines);
    EXPECT_LE(content->rect.x2, window->client_rect.x2);

    // The burst of the data set, beside the window and inside the smaller
    // screen, drawn every frame.
    ImageAnim *image = static_cast<ImageAnim *>(object("Image"));
    ASSERT_GE(image->bitmap, 0);
    EXPECT_EQ(image->total_frames, 12);
    EXPECT_GT(image->rect.x1, window->rect.x2);
    EXPECT_LE(image->rect.x2, 640);
    EXPECT_LE(image->rect.y2, 480);
    // Cleared after the set-up, so the bitmap call found below comes from this one frame.
    recording_renderer::clear();
    step(uitest::wait(10));
    ASSERT_NE(recording_renderer::last("gf_set_bitmap"), nullptr);
    EXPECT_EQ((int)recording_renderer::last("gf_set_bitmap")->args[0], image->bitmap);
}

TEST_F(FictionViewerTest, ContinueLeadsToTheCommandBriefingOptionsToTheOptionsAndHelpDoesNothing)
{
    fiction_viewer_init();
    // Drops events from the set-up, so the empty result after Help speaks for the click alone.
    take_events();
    click_on(object("Help"));
    EXPECT_TRUE(take_events().empty());
    ASSERT_NE(Fiction_viewer_screen, nullptr);

    // The events are collected and not acted on, so the screen stays open and the same one serves
    // the Continue click too.
    click_on(object("Options"));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_OPTIONS_MENU});

    click_on(object("Continue"));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_CMD_BRIEF});

    // A press on the story itself does nothing.
    GUIObject *window = object("Fiction viewer");
    // The middle of the window lies on the story's text. The unchanged left edge afterwards shows
    // that the click did not shift the window.
    click_on(window);
    EXPECT_TRUE(take_events().empty());
    EXPECT_EQ(window->rect.x1, 50);
}

TEST_F(FictionViewerTest, EachFrameClearsDrawsTheStoryAndFlips)
{
    fiction_viewer_init();
    recording_renderer::clear();
    const auto texts = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    EXPECT_EQ(recording_renderer::count("gf_clear"), 1);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    bool title = false, continue_drawn = false;
    for (const auto &t : texts) {
        // A prefix test: rfind from position 0 can match at the start and nowhere else, so
        // whatever follows the title in the drawn string does not matter.
        if (t.text.rfind("The Long Watch", 0) == 0) {
            title = true;
            EXPECT_EQ(t.x, 51);
            EXPECT_EQ(t.y, 51);
        }
        continue_drawn = continue_drawn || t.text == "Continue";
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(continue_drawn);
}

TEST_F(FictionViewerTest, EveryEntryBuildsANewScreenAndClosingWithoutOneDoesNothing)
{
    // Closing comes before any screen has been built, to cover the null case.
    fiction_viewer_close();
    EXPECT_EQ(Fiction_viewer_screen, nullptr);
    fiction_viewer_init();
    fiction_viewer_close();
    EXPECT_EQ(Fiction_viewer_screen, nullptr);
    EXPECT_EQ(Gui_root.first_screen(), nullptr);
    fiction_viewer_init();
    ASSERT_NE(Fiction_viewer_screen, nullptr);
    EXPECT_NE(object("Continue"), nullptr);
    EXPECT_EQ(Gui_root.first_screen(), Fiction_viewer_screen);
    // The list of screens is a ring through the root's own head. The new screen's next being that
    // head shows that nothing from the first entry is still linked behind it.
    EXPECT_EQ(Fiction_viewer_screen->next, &Gui_root.screens);
}

}  // namespace
