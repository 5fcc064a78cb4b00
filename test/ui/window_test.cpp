// The dialog window and the gadget base: the ring, mouse-over by mask pixel
// or rectangle, the drawing order and the text colours seen by the recording
// renderer, frame loading through the bitmap manager, the fatal missing
// mask, and the art generator's masks read back through the engine.

#include "ui/ui.h"
#include "ui_fixture.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "support/test_util.h"

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace uitest;

namespace {

class WindowTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        wnd_.create(0, 0, 640, 480, 0);
    }
    void TearDown() override
    {
        // The tests hand the window fake pixels and handles: take them back
        // before the window would release them.
        wnd_.mask_pixels = nullptr;
        wnd_.mask_record = nullptr;
        wnd_.mask_bitmap = -1;
        for (UI_BUTTON *b : {&a_, &b_, &c_, &d_}) {
            for (int &f : b->frame_bitmaps) {
                f = -1;
            }
        }
        wnd_.destroy();
    }

    UI_WINDOW wnd_;
    UI_BUTTON a_, b_, c_, d_;
    UI_GADGET plain_;  // a gadget without behaviour of its own
};

std::vector<UI_GADGET *> ring(UI_GADGET *first)
{
    std::vector<UI_GADGET *> out;
    UI_GADGET *g = first;
    while (g && out.size() < 20) {
        out.push_back(g);
        g = g->next;
        if (g == first) {
            break;
        }
    }
    return out;
}

}  // namespace

TEST_F(WindowTest, GadgetsJoinTheRingInCreationOrderAndMoveToParents)
{
    a_.create(&wnd_, "A", 0, 0, 10, 10);
    b_.create(&wnd_, "B", 0, 0, 10, 10);
    c_.create(&wnd_, "C", 0, 0, 10, 10);
    EXPECT_EQ(ring(wnd_.gadget_ring), (std::vector<UI_GADGET *>{&a_, &b_, &c_}));
    EXPECT_EQ(a_.prev, &c_);
    EXPECT_EQ(a_.gadget_kind, UI_KIND_BUTTON);
    EXPECT_EQ(a_.hotkey, -1);
    EXPECT_EQ(a_.hotspot, -1);
    EXPECT_EQ(a_.window, &wnd_);

    // The window's first gadget becomes a child: the next one leads the ring.
    a_.set_parent(&b_);
    EXPECT_EQ(wnd_.gadget_ring, &b_);
    EXPECT_EQ(ring(wnd_.gadget_ring), (std::vector<UI_GADGET *>{&b_, &c_}));
    EXPECT_EQ(b_.first_child, &a_);
    c_.set_parent(&b_);
    EXPECT_EQ(ring(b_.first_child), (std::vector<UI_GADGET *>{&a_, &c_}));
    EXPECT_EQ(ring(wnd_.gadget_ring), (std::vector<UI_GADGET *>{&b_}));
    // Back to the window: appended at its end.
    a_.set_parent(nullptr);
    EXPECT_EQ(b_.first_child, &c_);
    EXPECT_EQ(ring(wnd_.gadget_ring), (std::vector<UI_GADGET *>{&b_, &a_}));

    // A plain gadget processes its children: a child's hotkey acts.
    plain_.base_create(&wnd_, UI_KIND_ICON, 0, 0, 0, 0);
    c_.set_parent(&plain_);
    c_.set_hotkey(KEY_H);
    frame(wnd_, key_in(SDLK_h));
    EXPECT_TRUE(c_.pressed());
    // A disabled parent does not process its children (whose state then
    // stays as it was).
    plain_.disable();
    c_.reset_status();
    frame(wnd_, key_in(SDLK_h));
    EXPECT_FALSE(c_.pressed());

    // A new create starts from an empty ring.
    wnd_.destroy();
    wnd_.create(0, 0, 640, 480, 0);
    EXPECT_EQ(wnd_.gadget_ring, nullptr);
    d_.create(&wnd_, "D", 0, 0, 10, 10);
    EXPECT_EQ(ring(wnd_.gadget_ring), (std::vector<UI_GADGET *>{&d_}));
}

TEST_F(WindowTest, GadgetFieldOperations)
{
    a_.create(&wnd_, "A", 5, 6, 7, 8);
    a_.update_dimensions(-1, 16, -1, 18);
    int x, y, w, h;
    a_.get_dimensions(&x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{5, 16, 7, 18}));
    EXPECT_FALSE(a_.hotspot_linked);
    a_.link_hotspot(4);
    EXPECT_TRUE(a_.hotspot_linked);
    EXPECT_EQ(a_.hotspot, 4);
    a_.enable(0);
    EXPECT_TRUE(a_.disabled());
    a_.enable(1);
    EXPECT_TRUE(a_.enabled());
    a_.hide(5);
    EXPECT_EQ(a_.hidden, 1);
    a_.hide(0);
    EXPECT_EQ(a_.hidden, 0);
    a_.set_focus();
    EXPECT_TRUE(a_.has_focus());
    b_.create(&wnd_, "B", 0, 0, 1, 1);
    b_.clear_focus();
    EXPECT_FALSE(a_.has_focus());
    ui_mouse.x = 10;
    ui_mouse.y = 30;
    a_.get_mouse_pos(&x, nullptr);
    a_.get_mouse_pos(nullptr, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 14);
}

TEST_F(WindowTest, MouseOverByMaskPixelOrRectangle)
{
    // A 4 x 3 mask: hot spot 7 in the first two columns of the top rows.
    ubyte pixels[12] = {7, 7, 0, 0, 7, 7, 0, 3, 0, 0, 0, 0};
    a_.create(&wnd_, "", 0, 0, 0, 0);
    b_.create(&wnd_, "", 0, 0, 0, 0);
    c_.create(&wnd_, "", 100, 100, 20, 10);
    a_.link_hotspot(7);
    b_.link_hotspot(7);

    // Without a mask a linked gadget is never under the mouse.
    ui_mouse.x = 0;
    ui_mouse.y = 0;
    EXPECT_FALSE(a_.is_mouse_on());

    wnd_.mask_pixels = pixels;
    wnd_.mask_width = 4;
    wnd_.mask_height = 3;
    struct Case {
        int x, y;
        bool a, b, c;
    };
    const Case cases[] = {
        {0, 0, true, true, false},     // two gadgets on one hot spot
        {1, 1, true, true, false},
        {2, 0, false, false, false},   // hot spot 0
        {3, 1, false, false, false},   // another hot spot
        {4, 0, false, false, false},   // right of the mask
        {0, 3, false, false, false},   // below the mask
        {100, 100, false, false, true},
        {119, 109, false, false, true},
        {120, 100, false, false, false},
        {100, 110, false, false, false},
        {99, 105, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        ui_mouse.x = c.x;
        ui_mouse.y = c.y;
        EXPECT_EQ(a_.is_mouse_on() != 0, c.a);
        EXPECT_EQ(b_.is_mouse_on() != 0, c.b);
        EXPECT_EQ(c_.is_mouse_on() != 0, c.c);
    }
}

TEST_F(WindowTest, DrawOrderPutsPressedButtonsOnTop)
{
    UI_BUTTON *buttons[] = {&a_, &b_, &c_, &d_};
    for (int i = 0; i < 4; i++) {
        buttons[i]->create(&wnd_, "", 10 + 100 * i, 10, 50, 20);
        buttons[i]->has_bitmaps = 1;
        buttons[i]->frame_count = 4;
        for (int f = 0; f < 4; f++) {
            buttons[i]->frame_bitmaps[f] = 100 * (i + 1) + f;
        }
    }
    b_.press_button();       // down: frame 2, drawn again on top
    c_.hide();               // not drawn
    d_.disable();            // frame 3
    a_.flags |= UI_BUTTON_HIGHLIGHTED;  // frame 1

    recording_renderer::clear();
    wnd_.draw();
    std::vector<int> handles;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_set_bitmap") {
            handles.push_back((int)call.args[0]);
        }
    }
    EXPECT_EQ(handles, (std::vector<int>{101, 202, 403, 202}));

    // A missing frame draws nothing (no other frame in its place).
    a_.frame_bitmaps[1] = -1;
    recording_renderer::clear();
    a_.draw();
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);

    // Forced drawing uses the frame asked for.
    recording_renderer::clear();
    d_.draw_forced(1);
    ASSERT_EQ(recording_renderer::count("gf_set_bitmap"), 1);
    EXPECT_EQ(recording_renderer::last("gf_set_bitmap")->args[0], 401);
}

TEST_F(WindowTest, TextEntriesColoursAndText)
{
    a_.create(&wnd_, "", 10, 10, 50, 20);  // plain
    b_.create(&wnd_, "", 100, 10, 50, 20);  // highlighted
    c_.create(&wnd_, "", 200, 10, 50, 20);  // pressed
    d_.create(&wnd_, "", 300, 10, 50, 20);  // disabled and pressed
    b_.flags |= UI_BUTTON_HIGHLIGHTED;
    c_.press_button();
    d_.flags |= UI_BUTTON_DOWN;
    d_.disable();

    const std::string long_text(300, 'x');
    wnd_.add_xstr("Free", -1, 1, 2);
    wnd_.add_xstr("Plain", -1, 3, 4, &a_, 1);
    wnd_.add_xstr("&Lit", -1, 5, 6, &b_, 0);
    wnd_.add_xstr("LitPink", -1, 5, 6, &b_, 1);
    wnd_.add_xstr("Down", -1, 7, 8, &c_, 5);  // set 5 is stored as set 0
    wnd_.add_xstr("DownPink", -1, 7, 8, &c_, 1);
    wnd_.add_xstr("Off", -1, 9, 10, &d_, 1);
    wnd_.add_xstr("&", -1, 0, 0);
    wnd_.add_xstr(long_text.c_str(), -1, 0, 0);
    EXPECT_EQ(wnd_.texts[4]->colour_set, 0);

    std::vector<DrawnText> Drawn_texts = texts_drawn_by([&] { wnd_.draw(); });
    const std::vector<DrawnText> want = {
        {"Free", 105, 105, 105, 1, 2},   {"Plain", 105, 105, 105, 3, 4}, {"Lit", 161, 184, 161, 5, 6},
        {"LitPink", 184, 161, 161, 5, 6}, {"Down", 190, 228, 190, 7, 8}, {"DownPink", 228, 190, 190, 7, 8},
        {"Off", 105, 105, 105, 9, 10},   {std::string(254, 'x'), 105, 105, 105, 0, 0},
    };
    ASSERT_EQ(Drawn_texts.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(want[i].text.substr(0, 10));
        EXPECT_EQ(Drawn_texts[i].text, want[i].text);
        EXPECT_EQ((std::vector<int>{Drawn_texts[i].r, Drawn_texts[i].g, Drawn_texts[i].b, Drawn_texts[i].x,
                                    Drawn_texts[i].y}),
                  (std::vector<int>{want[i].r, want[i].g, want[i].b, want[i].x, want[i].y}));
    }

    // Forced: the owner's texts in the colour of the state asked for.
    Drawn_texts = texts_drawn_by([&] { wnd_.draw_xstr_forced(&b_, 2); });
    ASSERT_EQ(Drawn_texts.size(), 2u);
    EXPECT_EQ(Drawn_texts[0].g, 228);
    EXPECT_EQ(Drawn_texts[1].r, 228);

    // A hidden owner's texts are not drawn.
    b_.hide();
    Drawn_texts = texts_drawn_by([&] { wnd_.draw(); });
    EXPECT_EQ(Drawn_texts.size(), want.size() - 2);
}

TEST_F(WindowTest, AHundredTextsAtMost)
{
    for (int i = 0; i < UI_MAX_XSTRS + 5; i++) {
        wnd_.add_xstr(("t" + std::to_string(i)).c_str(), -1, i, 0);
    }
    EXPECT_STREQ(wnd_.texts[UI_MAX_XSTRS - 1]->text, "t99");
    UI_XSTR_RECORD record = {"late", -1, 0, 0, 0, -1, nullptr};
    wnd_.add_xstr_record(&record);
    for (UI_XSTR *t : wnd_.texts) {
        EXPECT_STRNE(t->text, "late");
    }
    wnd_.destroy();
    for (UI_XSTR *t : wnd_.texts) {
        EXPECT_EQ(t, nullptr);
    }
    wnd_.create(0, 0, 640, 480, 0);
    wnd_.add_xstr_record(&record);
    ASSERT_NE(wnd_.texts[0], nullptr);
    EXPECT_STREQ(wnd_.texts[0]->text, "late");
}

TEST_F(WindowTest, WindowBoxAndFrameFlags)
{
    recording_renderer::clear();
    wnd_.draw();
    EXPECT_EQ(recording_renderer::count("gf_line"), 0);
    wnd_.flags = WIN_FILLED | WIN_BORDER;
    wnd_.x = 100;
    wnd_.y = 100;
    wnd_.w = 200;
    wnd_.h = 100;
    recording_renderer::clear();
    wnd_.draw();
    // Two bevels of the raised box and eight of the frame, four lines each.
    EXPECT_EQ(recording_renderer::count("gf_line"), 40);
    const recorded_call *first = nullptr;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_line") {
            first = &call;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    // The box's top edge comes first: (x, y) to (x + w - 2, y).
    EXPECT_EQ(first->args[0], 100);
    EXPECT_EQ(first->args[1], 100);
    EXPECT_EQ(first->args[2], 298);
    EXPECT_EQ(first->args[3], 100);
}

TEST_F(WindowTest, ButtonFramesByNameAndTheAnimationFallback)
{
    const std::string interface_dir = ui_.game_root() + "/data/interface";
    std::filesystem::create_directories(interface_dir);
    for (const char *name : {"Btn0001", "Btn0002", "Pop_001000"}) {
        auto r = testutil::run_program("/usr/bin/convert",
                                       {"-size", "8x4", "xc:#3060a0", "+dither", "-colors", "8", "-type", "Palette",
                                        "PCX:" + interface_dir + "/" + name + ".pcx"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    // A three-frame animation under the base name "Anim".
    std::vector<std::string> args = {"-o", interface_dir + "/Anim.ani"};
    for (int i = 0; i < 3; i++) {
        const std::string frame = ui_.game_root() + "/f" + std::to_string(i) + ".ppm";
        auto r = testutil::run_program("/usr/bin/convert", {"-size", "8x4", "xc:#a06030", "-depth", "8", frame});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        args.push_back(frame);
    }
    auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/anigen", args);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ui_.rescan();
    bm_init();

    auto name_of = [](int handle) { return std::string(bm_bitmaps[handle % BM_MAX_BITMAPS].filename); };

    char name[32];
    ui_frame_name(name, sizeof(name), "Pop_00", 2);
    EXPECT_STREQ(name, "Pop_000002");
    ui_frame_name(name, sizeof(name), "Pop_00", 1000);
    EXPECT_STREQ(name, "Pop_001000");

    a_.create(&wnd_, "", 0, 0, 8, 4);
    EXPECT_EQ(a_.set_bmaps("Btn", 4, 1), 0);
    EXPECT_EQ(a_.has_bitmaps, 1);
    EXPECT_EQ(a_.frame_count, 4);
    EXPECT_EQ(a_.frame_bitmaps[0], -1);
    ASSERT_GE(a_.frame_bitmaps[1], 0);
    ASSERT_GE(a_.frame_bitmaps[2], 0);
    EXPECT_EQ(a_.frame_bitmaps[3], -1);  // missing: absent
    EXPECT_EQ(name_of(a_.frame_bitmaps[1]), "Btn0001.pcx");
    EXPECT_EQ(name_of(a_.frame_bitmaps[2]), "Btn0002.pcx");

    // No frame file: the base name as an animation.
    b_.create(&wnd_, "", 0, 0, 8, 4);
    b_.set_bmaps("Anim", 3, 1);
    EXPECT_EQ(b_.has_bitmaps, 1);
    EXPECT_EQ(b_.frame_count, 3);
    ASSERT_GE(b_.frame_bitmaps[0], 0);
    EXPECT_EQ(b_.frame_bitmaps[1], b_.frame_bitmaps[0] + 1);
    EXPECT_EQ(b_.frame_bitmaps[2], b_.frame_bitmaps[0] + 2);

    // Nothing at all: no frames, but bitmaps set (the button draws nothing).
    c_.create(&wnd_, "", 0, 0, 8, 4);
    c_.set_bmaps("Nothing", 3, 1);
    EXPECT_EQ(c_.has_bitmaps, 1);
    for (int f : c_.frame_bitmaps) {
        EXPECT_EQ(f, -1);
    }
    recording_renderer::clear();
    c_.draw();
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);

    // The window's destroy unloads the frames.
    const int frame1 = a_.frame_bitmaps[1];
    wnd_.destroy();
    EXPECT_EQ(a_.frame_bitmaps[1], -1);
    EXPECT_EQ(bm_bitmaps[frame1 % BM_MAX_BITMAPS].load_count, 0);
    wnd_.create(0, 0, 640, 480, 0);
    bm_close();
}

TEST_F(WindowTest, MissingMaskOrForegroundIsFatal)
{
    bm_init();
    for (bool mask : {true, false}) {
        testutil::ChildResult r = testutil::run_in_child([&] {
            UI_WINDOW w;
            w.create(0, 0, 640, 480, 0);
            if (mask) {
                w.set_mask_bmap("NoSuchMask");
            } else {
                w.set_foreground_bmap("NoSuchMask");
            }
        });
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find("Could not load in NoSuchMask!"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("code/ui/window"), std::string::npos) << r.err;
    }
    bm_close();
}

// The generator's masks and frames read back through the engine: each
// described rectangle holds its hot-spot number, everything else 0, and the
// frames show their state's colour.
TEST_F(WindowTest, GeneratedArtReadsBackThroughTheBitmapManager)
{
    const std::string out = ui_.game_root() + "/data/interface";
    std::filesystem::create_directories(out);
    auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart",
                                   {"-o", out, std::string(TEST_DATA_DIR) + "/ui/uitest.ui"}, {}, "", 120);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ui_.rescan();
    bm_init();

    struct Spot {
        int x, y, w, h, hotspot;
    };
    struct Res {
        const char *mask;
        int w, h;
        std::vector<Spot> spots;
    };
    // The description's rectangles, as written in test/data/ui/uitest.ui.
    const Res resolutions[] = {
        {"UITest-m", 640, 480, {{40, 100, 160, 40, 1}, {40, 160, 160, 40, 2}, {300, 100, 120, 40, 3}, {300, 300, 100, 60, 9},
                                {40, 360, 200, 20, 10}, {10, 360, 20, 20, 11}, {250, 360, 20, 20, 12}}},
        {"2_UITest-m", 1024, 768, {{64, 160, 256, 64, 1}, {64, 256, 256, 64, 2}, {480, 160, 192, 64, 3}, {480, 480, 160, 96, 9},
                                   {64, 576, 320, 32, 10}, {16, 576, 32, 32, 11}, {400, 576, 32, 32, 12}}},
    };
    for (const Res &res : resolutions) {
        SCOPED_TRACE(res.mask);
        UI_WINDOW w;
        w.create(0, 0, res.w, res.h, 0);
        w.set_mask_bmap(res.mask);
        ASSERT_NE(w.mask_pixels, nullptr);
        EXPECT_EQ(w.mask_width, res.w);
        EXPECT_EQ(w.mask_height, res.h);
        std::vector<int> want((size_t)res.w * res.h, 0);
        for (const Spot &s : res.spots) {
            for (int y = s.y; y < s.y + s.h; y++) {
                for (int x = s.x; x < s.x + s.w; x++) {
                    want[(size_t)y * res.w + x] = s.hotspot;
                }
            }
        }
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); i++) {
            wrong += w.mask_pixels[i] != want[i];
        }
        EXPECT_EQ(wrong, 0u);

        // A button linked to hot spot 3 is under the mouse inside its
        // rectangle only.
        UI_BUTTON b;
        b.create(&w, "", 0, 0, 0, 0);
        b.link_hotspot(3);
        const Spot &s = res.spots[2];
        ui_mouse.x = s.x;
        ui_mouse.y = s.y + s.h - 1;
        EXPECT_TRUE(b.is_mouse_on());
        ui_mouse.x = s.x - 1;
        EXPECT_FALSE(b.is_mouse_on());
        w.destroy();
        EXPECT_EQ(w.mask_pixels, nullptr);
        EXPECT_EQ(w.mask_bitmap, -1);
    }

    // Frames: flat colours per state, read back by ImageMagick near a corner
    // (the label sits in the middle).
    struct FrameColour {
        const char *file;
        const char *rgb;
    };
    const FrameColour frames[] = {
        {"UIT_Play0001", "#E6BE28"}, {"UIT_Play0002", "#C83232"},   {"UIT_Pop0000", "#3C5A8C"},
        {"UIT_Pop0003", "#5A5A64"},  {"2_UIT_Quit0002", "#C83232"},
    };
    for (const FrameColour &f : frames) {
        SCOPED_TRACE(f.file);
        EXPECT_GE(bm_load(f.file), 0);
        auto px = testutil::run_program("/usr/bin/convert",
                                        {out + "/" + f.file + ".pcx", "-crop", "1x1+4+4", "+repage", "-depth", "8",
                                         "txt:-"});
        EXPECT_NE(px.out.find(f.rgb), std::string::npos) << px.out;
    }
    EXPECT_LT(bm_load("UIT_Play0000"), 0);  // screen buttons have no normal frame

    // Level bars: frame i has dots 0 to i lit (20-pixel dots, centres at 10).
    struct DotColour {
        const char *file;
        int x;
        const char *rgb;
    };
    const DotColour dots[] = {
        {"UIT_Dots0000", 10, "#46C8D2"}, {"UIT_Dots0000", 30, "#2C4058"}, {"UIT_Dots0004", 90, "#46C8D2"},
        {"UIT_Dots0004", 110, "#2C4058"}, {"UIT_Dots0009", 190, "#46C8D2"}, {"2_UIT_Dots0009", 304, "#46C8D2"},
    };
    for (const DotColour &d : dots) {
        SCOPED_TRACE(std::string(d.file) + " x " + std::to_string(d.x));
        EXPECT_GE(bm_load(d.file), 0);
        auto px = testutil::run_program("/usr/bin/convert",
                                        {out + "/" + d.file + ".pcx", "-crop", "1x1+" + std::to_string(d.x) + "+10",
                                         "+repage", "-depth", "8", "txt:-"});
        EXPECT_NE(px.out.find(d.rgb), std::string::npos) << px.out;
    }
    EXPECT_LT(bm_load("UIT_Dots0010"), 0);
    bm_close();
}

// A check box's six frames (off, held off, on, held on, disabled off,
// disabled on), each in a colour of its own, and a button described without
// a hot spot: it leaves the mask as the fill had it.
TEST_F(WindowTest, GeneratedCheckBoxFramesAndAButtonWithoutAHotSpot)
{
    const std::string out = ui_.game_root() + "/data/interface";
    std::filesystem::create_directories(out);
    const std::string description = ui_.game_root() + "/box.ui";
    testutil::write_file(description, "res 640 480\nmask Box-m\nmaskfill 255\n"
                                      "button BoxHot 100 100 40 20 4 12 B\n"
                                      "hidden button BoxCheck 10 10 16 16 - 012345\n");
    auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart", {"-o", out, description}, {}, "",
                                   120);
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ui_.rescan();
    bm_init();

    UI_WINDOW w;
    w.create(0, 0, 640, 480, 0);
    w.set_mask_bmap("Box-m");
    ASSERT_NE(w.mask_pixels, nullptr);
    EXPECT_EQ(w.mask_pixels[12 * 640 + 12], 255) << "no hot spot under the box";
    EXPECT_EQ(w.mask_pixels[110 * 640 + 110], 4);
    w.destroy();

    std::set<std::string> colours;
    for (int frame = 0; frame < 6; frame++) {
        const std::string file = "BoxCheck000" + std::to_string(frame);
        SCOPED_TRACE(file);
        EXPECT_GE(bm_load(file.c_str()), 0);
        auto px = testutil::run_program(
            "/usr/bin/convert", {out + "/" + file + ".pcx", "-crop", "1x1+4+4", "+repage", "-depth", "8", "txt:-"});
        // Past the header line, which starts with '#' too.
        const size_t hash = px.out.find('#', px.out.find('\n'));
        ASSERT_NE(hash, std::string::npos) << px.out;
        colours.insert(px.out.substr(hash, 7));
    }
    EXPECT_EQ(colours.size(), 6u);

    // Other values are still refused, and so is a seventh frame.
    for (const char *line : {"button Bad 1 1 4 4 x 12", "button Bad 1 1 4 4 2 0126"}) {
        SCOPED_TRACE(line);
        testutil::write_file(description, std::string("res 640 480\nmask Bad-m\n") + line + "\n");
        auto bad = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart", {"-o", out, description}, {},
                                         "", 120);
        EXPECT_NE(bad.exit_status, 0);
    }
    bm_close();
}
