// Context help overlays: "help.tbl" texts of our own read per rule (the
// section-order trap, elements at and beyond the limits, malformed
// sections), the on/off state, the drawing through the recording renderer at
// both resolutions, the F1 handler for every state, and the nine console
// commands through the console line runner.

#include "popup/contexthelp.h"
#include "popup/contexthelp_internal.h"

#include "../ui/ui_fixture.h"

#include "bmpman/bmpman.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "graphics/font.h"
#include "render/3d.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Handlers that do nothing, put in one dispatch table. SetUp registers it before gameseq_init, so
// the state changes made in the F1 test run none of the game's own handlers, and TearDown takes it
// out again.
void no_event(int, int) {}
void no_change(int, int) {}
void no_frame(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_change, no_change, no_frame};

// Joins the console rows from 0 up to and including the current one, with a line break between
// rows but none after the last. Output that itself ends in a line break leaves an empty current
// row, so the joined text then ends in a line break too.
std::string console_text()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        if (r < Console_text_row) {
            out += "\n";
        }
    }
    return out;
}

// Fixture for the overlay tests. The overlay definitions, the mask and the last overlay on are
// globals that outlive a test, so they are reset on both sides: SetUp for the state a test starts
// from, TearDown for whatever runs next.
class HelpTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        const std::string dir = ui_.game_root() + "/data/interface";
        std::filesystem::create_directories(dir);
        std::filesystem::create_directories(ui_.game_root() + "/data/tables");
        // The two bracket pictures have to exist before a test calls help_overlay_init, which
        // loads them and leaves their handles in the two Help_bracket globals.
        ASSERT_TRUE(make_flat_pcx(dir + "/left_bracket.pcx", 8, 40, "#fffff0"));
        ASSERT_TRUE(make_flat_pcx(dir + "/right_bracket.pcx", 8, 40, "#fffff0"));
        // A section without elements, so a table is there even for a test that never writes one of
        // its own.
        write_table("$main\n$end\n");
        bm_init();
        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_init();
        Help_overlay_mask = 0;
        // -1 means that no overlay has been on yet; the console nudges refuse to work in that
        // state.
        Help_overlay_last_on = -1;
        console_text_clear();
    }
    void TearDown() override
    {
        // The label strings are freed first, while the counts still describe the lists; only then
        // are the counts set to 0.
        help_overlay_free_texts();
        for (help_overlay_def &def : Help_overlay_defs) {
            def.plinecount = def.textcount = def.rbracketcount = def.lbracketcount = 0;
        }
        Help_overlay_mask = 0;
        Help_overlay_last_on = -1;
        gameseq_set_dispatch(nullptr);
    }

    // Writes help.tbl under the test's own game root and has the fixture rescan, but doesn't parse
    // it. The init and reload tests rely on that gap: what they find afterwards can only have been
    // read by the call under test.
    void write_table(const std::string &text)
    {
        testutil::write_file(ui_.game_root() + "/data/tables/help.tbl", text);
        ui_.rescan();
    }
    // Writes and parses in one go. Parsing replaces what was read before, so a test may call this
    // several times.
    void read_table(const std::string &text)
    {
        write_table(text);
        help_overlay_parse_table();
    }
    // Hands out the live entry, not a copy, so a later nudge or reload shows through the
    // reference. The id is used as an index unchecked and must be a valid overlay.
    static const help_overlay_def &def(int id) { return Help_overlay_defs[id]; }
};

TEST_F(HelpTest, InitMakesTheTintLoadsTheBracketsAndReadsTheTable)
{
    write_table("$tech\n+text 1 2 3 4 Tech\n$end\n");
    // Turned on beforehand, so that the empty mask after help_overlay_init shows that init clears
    // it.
    help_overlay_set_state(HELP_TECH, 1);
    help_overlay_init();
    EXPECT_EQ(Help_overlay_mask, 0u);
    EXPECT_FLOAT_EQ(Help_overlay_tint.red, 34.0f);
    EXPECT_FLOAT_EQ(Help_overlay_tint.green, 34.0f);
    EXPECT_FLOAT_EQ(Help_overlay_tint.blue, 34.0f);
    EXPECT_FLOAT_EQ(Help_overlay_tint.alpha, 168.0f);
    EXPECT_GE(Help_bracket_left_bm, 0);
    EXPECT_GE(Help_bracket_right_bm, 0);
    // Only help_overlay_init can have read this label, since write_table doesn't parse.
    EXPECT_EQ(def(HELP_TECH).textcount, 1);
}

// A section is looked up by searching from the top for its name, and a longer name that starts the
// same way matches too. The order of "$main" and "$main2" in the table therefore decides what the
// main overlay shows.
TEST_F(HelpTest, SectionsAreFoundFromTheTopByPrefix)
{
    // "$main2" first: the "$main" overlay takes it.
    read_table("$main2\n+text 1 1 2 2 second hall\n$end\n$main\n+text 3 3 4 4 first hall\n$end\n");
    ASSERT_EQ(def(HELP_MAIN).textcount, 1);
    EXPECT_STREQ(def(HELP_MAIN).textlist[0][0].string, "second hall");
    // "$main2" finds its own section as well, so both overlays carry the same label and "first
    // hall" is reached by neither.
    ASSERT_EQ(def(HELP_MAIN2).textcount, 1);
    EXPECT_STREQ(def(HELP_MAIN2).textlist[0][0].string, "second hall");

    // With "$main" first each overlay gets its own section. The mixed case shows that section
    // names match whatever their case.
    read_table("$MAIN\n+text 3 3 4 4 first hall\n$end\n$Main2\n+text 1 1 2 2 second hall\n$end\n");
    EXPECT_STREQ(def(HELP_MAIN).textlist[0][0].string, "first hall");
    EXPECT_STREQ(def(HELP_MAIN2).textlist[0][0].string, "second hall");
    EXPECT_EQ(def(HELP_SHIP).textcount, 0);
}

// Each element gives its coordinates for 640x480 first and for 1024x768 second. A polyline of 3
// takes 3 x,y pairs for the first resolution, 10 to 60, then 3 for the second, 100 to 600; the
// numbers may run over line ends and be parted by commas.
TEST_F(HelpTest, ElementsOfEveryKind)
{
    read_table("$ship\n"
               "+PLINE 3 10 20 30 40\n50 60\n"
               "  100, 200 300 400 500 600\n"
               "+text 5 6 7 8 A label with 100% in it   \t\n"
               "+right_bracket 1 2 3 4\n"
               "+left_bracket 11 12 13 14\n"
               "+text 9 9 9 9\n"
               "$end\n");
    const help_overlay_def &d = def(HELP_SHIP);
    ASSERT_EQ(d.plinecount, 1);
    EXPECT_EQ(d.plinelist[0][0].vtx_count, 3);
    // The third pair of the first set, which stands on the line after the keyword.
    EXPECT_FLOAT_EQ(d.plinelist[0][0].vtx[2].x, 50.0f);
    EXPECT_FLOAT_EQ(d.plinelist[0][0].vtx[2].y, 60.0f);
    EXPECT_FLOAT_EQ(d.plinelist[1][0].vtx[0].x, 100.0f);
    EXPECT_FLOAT_EQ(d.plinelist[1][0].vtx[2].y, 600.0f);
    EXPECT_FLOAT_EQ(d.plinelist[1][0].vtx[1].z, 0.0f);
    for (int res = 0; res < 2; res++) {
        for (int v = 0; v < 3; v++) {
            // The pointer list has to point at the vertices of its own entry, for each resolution
            // separately. Copying an entry as a plain struct would leave the pointers aimed at the
            // source.
            EXPECT_EQ(d.plinelist[res][0].pvtx[v], &d.plinelist[res][0].vtx[v]);
        }
    }
    ASSERT_EQ(d.textcount, 2);
    // The blanks and the tab after the label are trimmed, and the percent sign is kept as it
    // stands.
    EXPECT_STREQ(d.textlist[0][0].string, "A label with 100% in it");
    EXPECT_EQ(d.textlist[0][0].x_coord, 5);
    EXPECT_EQ(d.textlist[1][0].y_coord, 8);
    // The string is held once, in the entry for the first resolution; the second entry has only
    // the coordinates. Code that wants the text must read textlist[0] at either resolution.
    EXPECT_EQ(d.textlist[1][0].string, nullptr);
    // A label without words still counts as an element, and its string is empty rather than null.
    EXPECT_STREQ(d.textlist[0][1].string, "");
    ASSERT_EQ(d.rbracketcount, 1);
    EXPECT_EQ(d.rbracketlist[1][0].x_coord, 3);
    ASSERT_EQ(d.lbracketcount, 1);
    EXPECT_EQ(d.lbracketlist[0][0].y_coord, 12);
}

std::string repeated(const std::string &element, int n)
{
    std::string out;
    for (int i = 0; i < n; i++) {
        out += element;
    }
    return out;
}

// Builds a polyline of n vertices: 2 coordinates at 2 resolutions make 4 * n numbers. pline(2)
// gives "+pline 2 0 1 2 3 4 5 6 7".
std::string pline(int n)
{
    std::string out = "+pline " + std::to_string(n);
    for (int i = 0; i < 4 * n; i++) {
        out += " " + std::to_string(i);
    }
    return out + "\n";
}

TEST_F(HelpTest, LimitsAndMalformedSections)
{
    // A table text, the overlay to look at and the number of elements of each kind expected in it.
    struct Case {
        const char *name;
        std::string text;
        int overlay;
        int plines, texts, rbrackets, lbrackets;
    };
    // An overlay holds 50 elements of each kind and a polyline 21 vertices. Whatever goes beyond
    // is dropped along with its numbers, so reading picks up at the next keyword: after 22
    // vertices, which is 88 numbers, the "after" label is still read. The closing "last" label is
    // dropped too, as the 50 label slots are full by then.
    const std::vector<Case> cases = {
        {"50 of each kind", "$tech\n" + repeated("+text 1 2 3 4 t\n", 50) + repeated("+right_bracket 1 2 3 4\n", 50)
                                + repeated("+left_bracket 1 2 3 4\n", 50) + repeated(pline(2), 50) + "$end\n",
         HELP_TECH, 50, 50, 50, 50},
        {"a 51st of each kind is skipped", "$tech\n" + repeated("+text 1 2 3 4 t\n", 51)
                                               + repeated("+right_bracket 1 2 3 4\n", 52) + repeated(pline(2), 51)
                                               + repeated("+left_bracket 1 2 3 4\n", 51) + "+text 1 2 3 4 last\n$end\n",
         HELP_TECH, 50, 50, 50, 50},
        {"21 vertices", "$tech\n" + pline(21) + "$end\n", HELP_TECH, 1, 0, 0, 0},
        {"22 vertices are skipped, the next element is read", "$tech\n" + pline(22) + "+text 1 2 3 4 after\n$end\n",
         HELP_TECH, 0, 1, 0, 0},
        {"a negative count is skipped", "$tech\n+pline -3 1 2\n+right_bracket 1 2 3 4\n$end\n", HELP_TECH, 0, 0, 1, 0},
        {"a line without a keyword is skipped", "$tech\nstray words here\n+text 1 2 3 4 t\n$end\n", HELP_TECH, 0, 1, 0,
         0},
        {"no $end: the next section ends it", "$tech\n+text 1 2 3 4 t\n$ship\n+text 1 2 3 4 s\n+text 1 2 3 4 s\n$end\n",
         HELP_TECH, 0, 1, 0, 0},
        {"no $end: the end of the text ends it", "$tech\n+text 1 2 3 4 t\n+left_bracket 1 2 3 4", HELP_TECH, 0, 1, 0, 1},
        {"a missing section is empty", "$tech\n+text 1 2 3 4 t\n$end\n", HELP_SHIP, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one set of definitions, so each parse has to start its counts from 0.
        // The last case leans on this: "$ship" got two labels two cases before and must now be
        // empty.
        read_table(c.text);
        const help_overlay_def &d = def(c.overlay);
        EXPECT_EQ(d.plinecount, c.plines);
        EXPECT_EQ(d.textcount, c.texts);
        EXPECT_EQ(d.rbracketcount, c.rbrackets);
        EXPECT_EQ(d.lbracketcount, c.lbrackets);
    }
}

TEST_F(HelpTest, ALabelIsCutTo128Characters)
{
    read_table("$tech\n+text 1 2 3 4 " + std::string(300, 'x') + "\n$end\n");
    ASSERT_EQ(def(HELP_TECH).textcount, 1);
    // 128 is the length without the closing null, so the buffer behind it needs 129 bytes. The
    // other 172 characters are dropped and don't turn into a second element.
    EXPECT_EQ(strlen(def(HELP_TECH).textlist[0][0].string), 128u);
}

TEST_F(HelpTest, TheBundledTableHasEverySection)
{
    // The bundled table is copied into the test's game root, so it's read by the same path as the
    // small tables.
    write_table(testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/help.tbl"));
    help_overlay_parse_table();
    EXPECT_GT(def(HELP_MAIN).textcount, 0);
    EXPECT_GT(def(HELP_MAIN).plinecount, 0);
    EXPECT_GT(def(HELP_MAIN2).textcount, 0);
    const std::string text = testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/help.tbl");
    for (const char *name : Help_overlay_section_names) {
        // The line breaks on both sides make the name fill a whole line, so "$main2" can't pass
        // for "$main". They also mean that a section name on the very first line of the file
        // wouldn't be found.
        EXPECT_NE(text.find(std::string("\n") + name + "\n"), std::string::npos) << name;
    }
    // Because of the prefix search, "$main" has to come before "$main2", or the main overlay would
    // show the labels of the second.
    EXPECT_LT(text.find("\n$main\n"), text.find("\n$main2\n"));
}

TEST_F(HelpTest, StateBitsAndTheLastOverlayOn)
{
    EXPECT_EQ(help_overlay_active(HELP_TECH), 0);
    help_overlay_set_state(HELP_TECH, 1);
    // The answer is the overlay's bit in the mask, not 1: overlay 14 gives 16384. Callers can test
    // it for zero but shouldn't compare it with 1.
    EXPECT_EQ(help_overlay_active(HELP_TECH), 1 << HELP_TECH);
    EXPECT_EQ(Help_overlay_last_on, HELP_TECH);
    // A state above 1 turns the overlay on just as 1 does.
    help_overlay_set_state(HELP_SHIP, 3);
    EXPECT_EQ(Help_overlay_last_on, HELP_SHIP);
    help_overlay_set_state(HELP_SHIP, 0);
    EXPECT_EQ(help_overlay_active(HELP_SHIP), 0);
    // Turning an overlay off leaves it as the last one on, so the console commands can still find
    // it.
    EXPECT_EQ(Help_overlay_last_on, HELP_SHIP);
    // A negative state counts as off.
    help_overlay_set_state(HELP_TECH, -1);
    EXPECT_EQ(Help_overlay_mask, 0u);
    // Ids outside the table change nothing.
    help_overlay_set_state(-1, 1);
    help_overlay_set_state(MAX_HELP_OVERLAYS, 1);
    EXPECT_EQ(Help_overlay_mask, 0u);
    // 40 is more than a 32-bit shift allows, which C++ leaves undefined, so the id has to be
    // checked before the bit is formed.
    EXPECT_EQ(help_overlay_active(40), 0);
    // There is nothing to compare here; the call only has to return for an id outside the table.
    help_overlay_maybe_blit(99);
}

TEST_F(HelpTest, F1TogglesTheOverlayOfTheState)
{
    // A state does one of three things on F1: it toggles its overlay, it posts the gameplay help
    // event, or it does nothing.
    struct Case {
        int state;
        int overlay;  // -1: none
        bool help_event;
    };
    // Play and the two paused states open the help screen by an event instead of an overlay. The
    // options menu and the credits stand for the states without context help.
    const std::vector<Case> cases = {
        {GS_STATE_SHIP_SELECT, HELP_SHIP, false},       {GS_STATE_WEAPON_SELECT, HELP_WEAPON, false},
        {GS_STATE_BRIEFING, HELP_BRIEFING, false},      {GS_STATE_MAIN_MENU, HELP_MAIN, false},
        {GS_STATE_BARRACKS_MENU, HELP_BARRACKS, false}, {GS_STATE_CONTROL_CONFIG, HELP_CONTROL, false},
        {GS_STATE_DEBRIEF, HELP_DEBRIEF, false},        {GS_STATE_MULTI_HOST_SETUP, HELP_MULTICREATE, false},
        {GS_STATE_MULTI_START_GAME, HELP_MULTISTART, false}, {GS_STATE_MULTI_JOIN_GAME, HELP_MULTIJOIN, false},
        {GS_STATE_HOTKEY_SCREEN, HELP_HOTKEY, false},   {GS_STATE_CAMPAIGN_ROOM, HELP_CAMPAIGN, false},
        {GS_STATE_SIMULATOR_ROOM, HELP_SIMULATOR, false}, {GS_STATE_TECH_MENU, HELP_TECH, false},
        {GS_STATE_CMD_BRIEF, HELP_COMMAND, false},      {GS_STATE_GAME_PLAY, -1, true},
        {GS_STATE_GAME_PAUSED, -1, true},               {GS_STATE_TRAINING_PAUSED, -1, true},
        {GS_STATE_OPTIONS_MENU, -1, false},             {GS_STATE_CREDITS, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(gameseq_state_names[c.state]);
        // Starting the sequence afresh empties the event queue, so the pending count below belongs
        // to this case alone.
        gameseq_init();
        gameseq_set_state(c.state);
        Help_overlay_mask = 0;
        Help_overlay_last_on = -1;
        launch_context_help();
        if (c.overlay >= 0) {
            EXPECT_EQ(Help_overlay_mask, 1u << c.overlay);
            EXPECT_EQ(Help_overlay_last_on, c.overlay);
            // The second press turns the overlay off again, while the last overlay on stays
            // remembered.
            launch_context_help();
            EXPECT_EQ(Help_overlay_mask, 0u);
            EXPECT_EQ(Help_overlay_last_on, c.overlay);
        } else {
            EXPECT_EQ(Help_overlay_mask, 0u);
        }
        const gameseq_level *level = gameseq_get_level(0);
        const int pending = gameseq_get_pending_event_count();
        // Overlay states have had two presses by now and must still have posted nothing.
        EXPECT_EQ(pending, c.help_event ? 1 : 0);
        // The event at the head is only read when exactly one is pending; otherwise that slot
        // would hold nothing of this case.
        if (c.help_event && pending == 1) {
            EXPECT_EQ(level->events[level->head], GS_EVENT_GAMEPLAY_HELP);
        }
    }
}

// --- Drawing ---

class HelpDrawTest : public HelpTest {
protected:
    // Draws the overlay with the renderer taken for a real one, so that the
    // 2-D layer passes its rectangles and bitmaps on to the recording slots.
    void blit(int overlay)
    {
        // The mode is put back afterwards, so the pretence lasts for this one call. The recorder
        // is cleared just before drawing, so calls() then holds only what the overlay drew.
        const int mode = gr_screen.mode;
        gr_screen.mode = GR_OPENGL;
        recording_renderer::clear();
        help_overlay_maybe_blit(overlay);
        gr_screen.mode = mode;
    }
};

TEST_F(HelpDrawTest, NothingWhileOff)
{
    // The overlay does have a label, so an empty recording can only come from its being off.
    read_table("$tech\n+text 1 2 3 4 t\n$end\n");
    blit(HELP_TECH);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(HelpDrawTest, DimLabelsBracketsAndPolylinesAtBothResolutions)
{
    // The percent signs in the label would be altered if it were ever used as a format string. The
    // first pair of each element is its place at 640x480, the second at 1024x768.
    read_table("$tech\n"
               "+text 100 50 200 80 Fire %d 100%\n"
               "+right_bracket 10 20 30 40\n"
               "+left_bracket 50 60 70 80\n"
               "+pline 2 0 0 100 0 5 5 500 5\n"
               "$end\n");
    help_overlay_set_state(HELP_TECH, 1);
    help_overlay_init();  // the brackets and the tint
    read_table("$tech\n"
               "+text 100 50 200 80 Fire %d 100%\n"
               "+right_bracket 10 20 30 40\n"
               "+left_bracket 50 60 70 80\n"
               "+pline 2 0 0 100 0 5 5 500 5\n"
               "$end\n");
    // help_overlay_init has cleared the mask, so the overlay must be turned on again or nothing
    // would be drawn.
    help_overlay_set_state(HELP_TECH, 1);

    // The places expected at each resolution, taken from the table above: the label "100 50 200
    // 80" belongs at (100, 50) on the small screen and at (200, 80) on the large one.
    struct Res {
        int res, w, h;
        int label_x, label_y, rb_x, lb_x, line_y;
    };
    for (const Res &r : {Res{GR_640, 640, 480, 100, 50, 10, 50, 0}, Res{GR_1024, 1024, 768, 200, 80, 30, 70, 5}}) {
        SCOPED_TRACE(r.res);
        gr_init_screen(r.res, GR_STUB, r.w, r.h);
        recording_renderer::install();
        gr_set_font(0);

        // blit runs inside the text collector and clears the recorder itself, so the texts and the
        // calls read below come from the same drawing.
        std::vector<DrawnText> drawn = texts_drawn_by([&] { blit(HELP_TECH); });
        // The dimming quad comes first: the tint's colour over the screen.
        const auto &calls = recording_renderer::calls();
        // Points into the recorder's own list, so it's good only until the next clear.
        const recorded_call *first_quad = nullptr;
        int quads = 0;
        for (const recorded_call &c : calls) {
            if (c.name == "gf_textured_polygon") {
                quads++;
                if (!first_quad) {
                    first_quad = &c;
                }
            }
        }
        ASSERT_NE(first_quad, nullptr);
        ASSERT_EQ(first_quad->verts.size(), 4u);
        // The tint set up by help_overlay_init, 34 with alpha 168, arrives in the vertex colours.
        EXPECT_EQ(first_quad->verts[0].r, 34);
        EXPECT_EQ(first_quad->verts[0].a, 168);
        // The largest x and y must equal the screen size, so the quad reaches the right and bottom
        // edges exactly.
        float max_x = 0, max_y = 0;
        for (const vertex &v : first_quad->verts) {
            max_x = std::max(max_x, v.sx);
            max_y = std::max(max_y, v.sy);
        }
        EXPECT_FLOAT_EQ(max_x, (float)r.w);
        EXPECT_FLOAT_EQ(max_y, (float)r.h);
        // The label's black box, then the label itself, literally, in white.
        ASSERT_GE(quads, 2);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, "Fire %d 100%");
        EXPECT_EQ(drawn[0].x, r.label_x);
        EXPECT_EQ(drawn[0].y, r.label_y);
        EXPECT_EQ(drawn[0].r, 255);
        EXPECT_EQ(drawn[0].b, 255);
        // Both brackets, right first.
        std::vector<int> bitmaps;
        for (const recorded_call &c : calls) {
            if (c.name == "gf_set_bitmap") {
                bitmaps.push_back((int)c.args[0]);
            }
        }
        // Only the last two bitmaps set are looked at, as drawing the text may set bitmaps before
        // them. This also fixes the order: brackets after the label, right before left.
        ASSERT_GE(bitmaps.size(), 2u);
        EXPECT_EQ(bitmaps[bitmaps.size() - 2], Help_bracket_right_bm);
        EXPECT_EQ(bitmaps.back(), Help_bracket_left_bm);
        // The polyline in yellow, last.
        EXPECT_EQ(gr_screen.current_color.red, 255);
        EXPECT_EQ(gr_screen.current_color.green, 255);
        EXPECT_EQ(gr_screen.current_color.blue, 0);
    }
}

// --- Console commands ---

class HelpConsoleTest : public HelpTest {
protected:
    // One element of each kind, so 0 is the only valid index in the commands, and the polyline has
    // just the vertices 0 and 1.
    void SetUp() override
    {
        HelpTest::SetUp();
        read_table("$tech\n"
                   "+text 100 50 200 80 Label\n"
                   "+right_bracket 10 20 30 40\n"
                   "+left_bracket 50 60 70 80\n"
                   "+pline 2 1 2 3 4 5 6 7 8\n"
                   "$end\n");
    }
    // Runs one line on an emptied console and returns what it printed. The result code is dropped,
    // so tests that need it call console_run_line themselves.
    std::string run(const std::string &line)
    {
        console_text_clear();
        console_run_line(line.c_str());
        return console_text();
    }
};

TEST_F(HelpConsoleTest, HelpLines)
{
    const std::vector<std::pair<const char *, const char *>> help = {
        {"help_reload", "Reloads help overlay data from help.tbl"},
        {"help_nudgetext_x", "Use to visually position overlay text."},
        {"help_nudgetext_y", "Use to visually position overlay text."},
        {"help_nudgepline_x", "Use to visually position overlay polylines."},
        {"help_nudgepline_y", "Use to visually position overlay polylines."},
        {"help_nudgerbracket_x", "Use to visually position overlay right bracket."},
        {"help_nudgerbracket_y", "Use to visually position overlay right bracket."},
        {"help_nudgelbracket_x", "Use to visually position overlay left bracket."},
        {"help_nudgelbracket_y", "Use to visually position overlay left bracket."},
    };
    for (const auto &h : help) {
        const console_command *cmd = console_command_find(h.first);
        ASSERT_NE(cmd, nullptr) << h.first;
        EXPECT_STREQ(cmd->help, h.second);
    }
    // The two polyline commands share one usage text, which names them without the axis.
    const std::vector<std::pair<const char *, const char *>> usage = {
        {"help_nudgepline_x", "Usage: help_nudgepline [pline_number] [vertex_number] [distance]\n"},
        {"help_nudgepline_y", "Usage: help_nudgepline [pline_number] [vertex_number] [distance]\n"},
        {"help_nudgerbracket_x", "Usage: help_nudgerbracket_x [num] [amount]\n"},
        {"help_nudgerbracket_y", "Usage: help_nudgerbracket_y [num] [amount]\n"},
        {"help_nudgelbracket_x", "Usage: help_nudgelbracket_x [num] [amount]\n"},
        {"help_nudgelbracket_y", "Usage: help_nudgelbracket_y [num] [amount]\n"},
    };
    for (const auto &u : usage) {
        std::string want = u.second;
        want.pop_back();  // the console shows the line ending as a new row
        EXPECT_EQ(run(std::string("help ") + u.first), want + "\n") << u.first;
    }
    // The label nudges and the reload have no usage text, so asking for help on them prints
    // nothing.
    EXPECT_EQ(run("help help_nudgetext_x"), "");
    EXPECT_EQ(run("help help_reload"), "");
}

TEST_F(HelpConsoleTest, NudgesActOnTheLastOverlayOnAndReportTheirStatus)
{
    // The nudges take no overlay number; they act on the last one turned on, here overlay 14.
    help_overlay_set_state(HELP_TECH, 1);
    struct Case {
        const char *line;
        const char *status_line;
        const char *status;
    };
    // The cases build on one another and must stay in this order. The label's x goes from 100 to
    // 105, and the next case moves y from 50 to 60 and still expects 105. Likewise vertex 1 of the
    // polyline moves from x 3 to 13, and the last case, which moves vertex 0 from y 2 to 4, still
    // shows the 13.
    const std::vector<Case> cases = {
        {"help_nudgetext_x 0 5", "status help_nudgetext_x", "text 0 is now located at (105, 50)"},
        {"help_nudgetext_y 0 10", "status help_nudgetext_y", "text 0 is now located at (105, 60)"},
        {"help_nudgerbracket_x 0 2", "status help_nudgerbracket_x", "rbracket 0 is now located at (12, 20)"},
        {"help_nudgerbracket_y 0 2", "status help_nudgerbracket_y", "rbracket 0 is now located at (12, 22)"},
        {"help_nudgelbracket_x 0 50", "status help_nudgelbracket_x", "lbracket 0 on overlay 14 is now located at (100, 60)"},
        {"help_nudgelbracket_y 0 1", "status help_nudgelbracket_y", "lbracket 0 on overlay 14 is now located at (100, 61)"},
        {"help_nudgepline_x 0 1 10", "status help_nudgepline_x", "pline 0 on overlay 14 vertices are now (  1   2) ( 13   4) "},
        {"help_nudgepline_y 0 0 2", "status help_nudgepline_y", "pline 0 on overlay 14 vertices are now (  1   4) ( 13   4) "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // A nudge that works prints nothing; the new place is only told by the status form.
        EXPECT_EQ(run(c.line), "");
        EXPECT_EQ(run(c.status_line), c.status);
    }
    EXPECT_EQ(run("status help_reload"), "Yes, my master.");
}

TEST_F(HelpConsoleTest, NudgesAreRefusedWithoutAnOverlayOrOutsideItsElements)
{
    // No overlay has been on since SetUp, so there is nothing to act on, and the status form gives
    // the same answer.
    EXPECT_EQ(run("help_nudgetext_x 0 5"), "No help overlay is on");
    EXPECT_EQ(run("status help_nudgerbracket_x"), "No help overlay is on");
    EXPECT_EQ(def(HELP_TECH).textlist[0][0].x_coord, 100);

    help_overlay_set_state(HELP_TECH, 1);
    // An index equal to the count is already refused: with one label, 1 is out, and with two
    // vertices, 2 is out. Numbers may be given in hex, and 0x7fffffff must be turned down before
    // it's used as an index.
    const std::vector<std::pair<const char *, const char *>> refused = {
        {"help_nudgetext_x 1 5", "No text 1 on overlay 14"},
        {"help_nudgetext_y 0x7fffffff 5", "No text 2147483647 on overlay 14"},
        {"help_nudgepline_x 0 2 5", "No vertex 2 on overlay 14"},
        {"help_nudgepline_y 3 0 5", "No pline 3 on overlay 14"},
        {"help_nudgerbracket_x 50 1", "No rbracket 50 on overlay 14"},
        {"help_nudgelbracket_y 1000000 1", "No lbracket 1000000 on overlay 14"},
    };
    for (const auto &r : refused) {
        EXPECT_EQ(run(r.first), r.second) << r.first;
    }
    // The status form reports on the number given last, so it repeats the refusal.
    EXPECT_EQ(run("status help_nudgelbracket_y"), "No lbracket 1000000 on overlay 14");

    // A missing or negative argument abandons the command.
    EXPECT_EQ(console_run_line("help_nudgetext_x -1 5"), CONSOLE_RUN_ABANDONED);
    EXPECT_EQ(console_run_line("help_nudgetext_x 0"), CONSOLE_RUN_ABANDONED);
    // None of the refused or abandoned commands has moved the label.
    EXPECT_EQ(def(HELP_TECH).textlist[0][0].x_coord, 100);
}

TEST_F(HelpConsoleTest, ReloadReadsTheTableAgain)
{
    // Written but not parsed, so the new counts can only come from help_reload.
    write_table("$tech\n+text 1 1 1 1 a\n+text 2 2 2 2 b\n$end\n");
    EXPECT_EQ(console_run_line("help_reload"), CONSOLE_RUN_DONE);
    // Two labels, not three, and no bracket: a reload replaces the elements read in SetUp instead
    // of adding to them.
    EXPECT_EQ(def(HELP_TECH).textcount, 2);
    EXPECT_EQ(def(HELP_TECH).rbracketcount, 0);
}

}  // namespace

// Every overlay a screen of the game opens explains its controls: labels of our own,
// each with its arrow (a shaft and two strokes of a head), every label's
// plate and every arrow on the screen at both resolutions, measured in the
// bundled interface font, and no two plates of one overlay overlapping.
TEST_F(HelpTest, EveryOverlayTheScreensOpenHasLabelsAndArrowsOnTheScreen)
{
    write_table(testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/help.tbl"));
    help_overlay_parse_table();
    // The labels are measured below, so a font has to be loaded and chosen first.
    font_init();
    gr_set_font(0);
    // The overlays that are held to these rules. One that a new screen opens has to be added here
    // to be checked.
    const int opened[] = {HELP_SHIP,    HELP_WEAPON, HELP_BRIEFING, HELP_MAIN,     HELP_BARRACKS,
                          HELP_CONTROL, HELP_DEBRIEF, HELP_MAIN2,   HELP_HOTKEY,   HELP_CAMPAIGN,
                          HELP_SIMULATOR, HELP_TECH, HELP_COMMAND, HELP_MULTICREATE, HELP_MULTISTART, HELP_MULTIJOIN};
    const int screen[HELP_NUM_RES][2] = {{640, 480}, {1024, 768}};
    for (int id : opened) {
        SCOPED_TRACE(Help_overlay_section_names[id]);
        const help_overlay_def &d = def(id);
        EXPECT_GE(d.textcount, 3);
        // This compares the counts only; that a given arrow belongs to a given label isn't tested.
        EXPECT_EQ(d.plinecount, d.textcount);
        for (int res = 0; res < HELP_NUM_RES; res++) {
            SCOPED_TRACE(res ? "1024x768" : "640x480");
            // Begun anew for each resolution, as plates only have to keep clear of others on the
            // same screen.
            std::vector<std::array<int, 4>> plates;
            for (int i = 0; i < d.textcount; i++) {
                const help_label &l = d.textlist[res][i];
                // The text is read from the first resolution's entry, the only one that holds it.
                const char *text = d.textlist[0][i].string;
                ASSERT_NE(text, nullptr);
                EXPECT_GT(strlen(text), 8u);
                int w = 0, h = 0;
                gr_get_string_size(&w, &h, text);
                ASSERT_GT(w, 0);
                // The black plate the overlay draws under the label.
                const std::array<int, 4> plate = {l.x_coord - 2, l.y_coord - 3, l.x_coord + w + 2, l.y_coord + h + 1};
                EXPECT_GE(plate[0], 0) << text;
                EXPECT_GE(plate[1], 0) << text;
                EXPECT_LE(plate[2], screen[res][0]) << text;
                EXPECT_LE(plate[3], screen[res][1]) << text;
                for (const auto &o : plates) {
                    // Two plates are apart when a full gap lies between them on at least one side.
                    // Touching counts as overlapping: after a plate that ends at x 162, the next
                    // may start at 163 but not at 162.
                    const bool apart = plate[2] < o[0] || o[2] < plate[0] || plate[3] < o[1] || o[3] < plate[1];
                    EXPECT_TRUE(apart) << text;
                }
                plates.push_back(plate);
            }
            for (int i = 0; i < d.plinecount; i++) {
                const help_polyline &p = d.plinelist[res][i];
                // The vertex count is taken from the first resolution's entry for both screens.
                const int n = d.plinelist[0][i].vtx_count;
                // The arrow is one unbroken line of five points: the tail, the tip, the end of one
                // stroke, back to the tip, and the end of the other stroke.
                EXPECT_EQ(n, 5);
                for (int v = 0; v < n; v++) {
                    EXPECT_GE(p.vtx[v].x, 0.0f);
                    EXPECT_GE(p.vtx[v].y, 0.0f);
                    // A vertex is a pixel position, so it must stay below the width, 639 at most
                    // on the small screen, whereas a plate's edge may equal it.
                    EXPECT_LT(p.vtx[v].x, (float)screen[res][0]);
                    EXPECT_LT(p.vtx[v].y, (float)screen[res][1]);
                }
                // The head's strokes meet the shaft at its tip.
                EXPECT_EQ(p.vtx[1].x, p.vtx[3].x);
                EXPECT_EQ(p.vtx[1].y, p.vtx[3].y);
            }
        }
    }
}
