// The bundled art of the HUD configuration, mission log, control
// configuration and hotkey screens against the tables the screens load it
// by: each button's and gauge picture's place in the mask holds its hot
// spot, every frame the screen loads exists, the gauge pictures are
// alpha-only (indices 0 to 15), the backgrounds fill the screen.

#include "hud/hudconfigtables.h"
#include "pcxutils/pcxutils.h"
#include "bundled_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Index 0 is 640x480 and index 1 is 1024x768. The same index picks the row of the button and gauge
// tables and the element of a spot's x and y, so the order must match theirs.
const int RES_W[2] = {640, 1024};
const int RES_H[2] = {480, 768};

// For example, "HUDConfig" stays as it is at index 0 and becomes "2_HUDConfig" at index 1.
std::string res_name(int res, const std::string &base)
{
    return (res ? "2_" : "") + base;
}

// A palette picture's indices, or empty when it cannot be read.
std::vector<ubyte> read_indices(const std::string &name, int *w, int *h)
{
    // Only 8-bit pictures are accepted, because the buffer below holds one byte per pixel. Callers
    // tell failure by the empty result, not by w and h.
    int bpp = 0;
    if (pcx_read_header(name.c_str(), nullptr, w, h, &bpp, nullptr) != PCX_ERROR_NONE || bpp != 8) {
        return {};
    }
    std::vector<ubyte> pixels((size_t)*w * (size_t)*h);
    if (pcx_read_bitmap(name.c_str(), pixels.data(), nullptr, 1) != PCX_ERROR_NONE) {
        return {};
    }
    return pixels;
}

// Reads the header only: a file whose header cannot be read counts as absent, and the pixels are
// not looked at.
bool exists(const std::string &name)
{
    int w = 0, h = 0, bpp = 0;
    return pcx_read_header(name.c_str(), nullptr, &w, &h, &bpp, nullptr) == PCX_ERROR_NONE;
}

// One button to check. Element 0 of x and y is its top left corner at 640x480, element 1 at
// 1024x768; the hot spot value is the same at both.
struct spot {
    std::string bitmap;  // base name at 640x480
    int x[2], y[2];
    int hotspot;
    int frames;  // frames 1 to frames - 1 are loaded
};

// The screen's background and mask at both resolutions and its buttons.
void check_screen(const std::string &background, const std::string &mask, const std::vector<spot> &spots)
{
    for (int res = 0; res < 2; res++) {
        SCOPED_TRACE(res_name(res, background));
        int w = 0, h = 0, bpp = 0;
        ASSERT_EQ(pcx_read_header((res_name(res, background) + ".pcx").c_str(), nullptr, &w, &h, &bpp, nullptr),
                  PCX_ERROR_NONE);
        EXPECT_EQ(w, RES_W[res]);
        EXPECT_EQ(h, RES_H[res]);
        const std::vector<ubyte> m = read_indices(res_name(res, mask) + ".pcx", &w, &h);
        // An unreadable mask comes back empty and stops here, before the loop below indexes into
        // it. The return leaves only this function, so the caller's later checks still run.
        ASSERT_EQ(m.size(), (size_t)RES_W[res] * RES_H[res]);
        for (const spot &s : spots) {
            SCOPED_TRACE(s.bitmap);
            // Samples the mask two pixels right of and below the button's corner. CCB_00 at
            // 640x480 lies at 32,348, so the index is 350 * 640 + 34 = 224034 and the value there
            // must be 0.
            EXPECT_EQ(m[(size_t)(s.y[res] + 2) * RES_W[res] + s.x[res] + 2], s.hotspot);
            for (int f = 1; f < s.frames; f++) {
                // The frame number is four digits after the base name: frame 1 of CCB_00 at
                // 1024x768 is "2_CCB_000001.pcx".
                char frame[16];
                snprintf(frame, sizeof(frame), "%04d.pcx", f);
                EXPECT_TRUE(exists(res_name(res, s.bitmap) + frame)) << frame;
            }
        }
    }
}

// Joins the two resolution rows of a button table. Position comes from both rows, name and hot
// spot from row 0, since check_screen adds the "2_" itself.
std::vector<spot> spots_of(ui_button_info (&rows)[HC_RES_COUNT][HC_NUM_BUTTONS])
{
    std::vector<spot> out;
    for (int i = 0; i < HC_NUM_BUTTONS; i++) {
        out.push_back({rows[0][i].bitmap_name, {rows[0][i].x, rows[1][i].x}, {rows[0][i].y, rows[1][i].y},
                       rows[0][i].hotspot, 3});
    }
    return out;
}

TEST(ConfigScreensArt, HudConfigurationButtonsAndGaugePictures)
{
    dataset::with_files([] {
        check_screen("HUDConfig", "HUDConfig-m", spots_of(Hud_config_buttons));
        for (int res = 0; res < 2; res++) {
            int w = 0, h = 0;
            const std::vector<ubyte> m = read_indices(res_name(res, "HUDConfig-m.pcx"), &w, &h);
            ASSERT_EQ(m.size(), (size_t)RES_W[res] * RES_H[res]);
            for (int g = 0; g < NUM_HUD_GAUGES; g++) {
                const HC_gauge_region &r = Hud_config_regions[res][g];
                // A gauge named "none" has no picture to compare with the mask.
                if (!strcmp(r.file_name, "none")) {
                    continue;
                }
                // The name is used without res_name because each resolution has its own region row
                // with its own file name.
                SCOPED_TRACE(r.file_name);
                // The picture covers its hot spot in the mask.
                const std::vector<ubyte> picture = read_indices(std::string(r.file_name) + ".pcx", &w, &h);
                ASSERT_FALSE(picture.empty());
                // Tests the four corner pixels. From here w and h are the picture's size, no
                // longer the mask's, so the row stride has to be RES_W. The last column is x + w -
                // 1: a picture 50 wide at x 100 ends at 149.
                for (const int px : {r.x, r.x + w - 1}) {
                    for (const int py : {r.y, r.y + h - 1}) {
                        EXPECT_EQ(m[(size_t)py * RES_W[res] + px], r.mask_value) << px << "," << py;
                    }
                }
                // Exactly 15 is required: a higher index breaks the alpha range, and a lower
                // maximum means no pixel is fully opaque.
                EXPECT_EQ(*std::max_element(picture.begin(), picture.end()), 15);
                EXPECT_EQ(picture[0], 15);  // the outline
            }
        }
    });
}

TEST(ConfigScreensArt, MissionLogButtons)
{
    dataset::with_files([] {
        std::vector<spot> spots;
        for (int i = 0; i < SCROLLBACK_NUM_BUTTONS; i++) {
            // The two rows are paired by button index, as in spots_of.
            const ui_button_info &lo = Scrollback_buttons[0][i], &hi = Scrollback_buttons[1][i];
            spots.push_back({lo.bitmap_name, {lo.x, hi.x}, {lo.y, hi.y}, lo.hotspot, 3});
        }
        check_screen("MissionLog", "MissionLog-m", spots);
        // The palette has no "2_" form here; one file is looked up for both resolutions.
        EXPECT_TRUE(exists("BriefingPalette.pcx"));
    });
}

TEST(ConfigScreensArt, ControlConfigurationButtons)
{
    // The 19 buttons as the screen's layout gives them; the tabs have a
    // fifth frame that marks a conflict.
    const std::vector<spot> spots = {
        {"CCB_00", {32, 51}, {348, 557}, 0, 5},   {"CCB_01", {101, 162}, {348, 557}, 1, 5},
        {"CCB_02", {173, 277}, {352, 563}, 2, 5}, {"CCB_03", {242, 388}, {347, 555}, 3, 5},
        {"CCB_04", {614, 982}, {73, 117}, 4, 3},  {"CCB_05", {614, 982}, {296, 474}, 5, 3},
        {"CCB_06", {17, 28}, {452, 723}, 6, 3},   {"CCB_07", {56, 89}, {452, 723}, 7, 3},
        {"CCB_09", {162, 260}, {452, 723}, 9, 3}, {"CCB_10", {404, 646}, {1, 2}, 10, 3},
        {"CCB_11", {582, 932}, {347, 555}, 11, 3}, {"CCB_12", {576, 921}, {1, 1}, 12, 3},
        {"CCB_13", {457, 732}, {4, 6}, 13, 3},    {"CCB_14", {516, 825}, {4, 6}, 14, 3},
        {"CCB_15", {540, 864}, {428, 685}, 15, 3}, {"CCB_16", {574, 919}, {432, 692}, 16, 3},
        {"CCB_18", {420, 672}, {346, 553}, 18, 3}, {"CCB_19", {476, 761}, {346, 553}, 19, 3},
        {"CCB_20", {524, 838}, {346, 553}, 20, 3},
    };
    dataset::with_files([&] {
        // Each hot spot equals the number in the bitmap's name; 8 and 17 are not used. For the
        // four tabs frames 1 to 4 must exist, for the other buttons 1 and 2.
        check_screen("ControlConfig", "ControlConfig-m", spots);
        EXPECT_TRUE(exists("ControlConfigPalette.pcx"));
    });
}

TEST(ConfigScreensArt, HotkeyButtonsAndWingMark)
{
    const std::vector<spot> spots = {
        {"HKB_00", {1, 2}, {94, 150}, 0, 3},     {"HKB_01", {1, 2}, {133, 213}, 1, 3},
        {"HKB_02", {15, 24}, {342, 548}, 2, 3},  {"HKB_03", {84, 135}, {342, 548}, 3, 3},
        {"HKB_04", {161, 258}, {342, 548}, 4, 3}, {"HKB_05", {539, 862}, {5, 8}, 5, 3},
        {"HKB_06", {539, 862}, {44, 71}, 6, 3},  {"HKB_07", {539, 863}, {431, 690}, 7, 3},
        {"HKB_08", {539, 862}, {455, 728}, 8, 3}, {"HKB_09", {575, 920}, {432, 692}, 9, 3},
    };
    dataset::with_files([&] {
        // This mask's name ends in a capital M, unlike the other screens' masks.
        check_screen("Hotkeys", "Hotkeys-M", spots);
        EXPECT_TRUE(exists("WingDesignator.pcx"));
        EXPECT_TRUE(exists("HotkeyPalette.pcx"));
    });
}

}  // namespace
