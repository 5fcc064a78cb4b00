// The bundled data set as the build writes it beside the program: every file
// start-up needs is there, in its folder, and reads through the engine's own
// readers with the sizes the screens draw it at.
#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "anim/animplay.h"
#include "anim/packunpack.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "nebula/neb_internal.h"
#include "pcxutils/pcxutils.h"
#include "species_defs/species_defs.h"
#include "starfield/starfield.h"
#include "weapon/muzzleflash.h"
#include "weapon/flak.h"
#include "weapon/weapon.h"
#include "bundled_data.h"
#include "support/screen_driver.h"
#include "support/test_util.h"
#include "support/warning_sink.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string bundled(const std::string &rel)
{
    return dataset::file(rel);
}

void with_bundled_files(const std::function<void()> &body)
{
    dataset::with_files(body);
}

struct PictureSize {
    const char *name;
    int w, h;
};

}  // namespace

TEST(BundledData, StartUpFilesAreInTheirFolders)
{
    const std::vector<std::string> files = {
        "interface/cursor.ani",      "interface/cursorweb.ani",    "fonts/font01.bf",
        "fonts/font02.bf",           "fonts/font03.bf",            "interface/PreLoad.pcx",
        "interface/PreLoadLogo.pcx", "interface/2_PreLoad.pcx",    "interface/2_PreLoadLogo.pcx",
        "interface/LoadingBG.pcx",   "interface/2_LoadingBG.pcx",  "interface/Loading.ani",
        "interface/2_Loading.ani",   "interface/2_ChoosePilot-m.pcx",
    };
    for (const std::string &f : files) {
        EXPECT_TRUE(fs::is_regular_file(bundled(f))) << f;
    }

    // Files kept in the sources as they stand arrive unchanged at the same
    // place; the recipes stay behind.
    const fs::path sources = fs::path(SOURCE_ROOT_DIR) / "data";
    for (const auto &entry : fs::recursive_directory_iterator(sources)) {
        const fs::path rel = fs::relative(entry.path(), sources);
        if (!entry.is_regular_file() || rel == "CMakeLists.txt" || *rel.begin() == "art" ||
            *rel.begin() == "audio") {
            continue;
        }
        EXPECT_EQ(testutil::read_file(bundled(rel.string())), testutil::read_file(entry.path().string())) << rel;
    }
    EXPECT_FALSE(fs::exists(bundled("CMakeLists.txt")));
    EXPECT_FALSE(fs::exists(bundled("art")));
    EXPECT_FALSE(fs::exists(bundled("audio")));

    // Found by name through the file layer, as start-up looks for them.
    with_bundled_files([] {
        for (const char *name : {"cursor.ani", "cursorweb.ani", "font01.bf", "font02.bf", "font03.bf",
                                 "PreLoad.pcx", "2_PreLoad.pcx", "Loading.ani", "2_ChoosePilot-m.pcx"}) {
            EXPECT_TRUE(cf_exists_in_search_path(name, CF_TYPE_ANY)) << name;
        }
    });
}

// The splash fills its screen, the emblem sits in a corner of it, the loading
// backgrounds fill theirs; all are 8-bit palette pictures that use no pure
// green (which the engine takes for transparent).
TEST(BundledData, PicturesHaveTheSizesTheScreensDrawThem)
{
    with_bundled_files([] {
        const std::vector<PictureSize> sizes = {
            {"PreLoad.pcx", 640, 480},   {"2_PreLoad.pcx", 1024, 768},    {"LoadingBG.pcx", 640, 480},
            {"2_LoadingBG.pcx", 1024, 768}, {"2_ChoosePilot-m.pcx", 1024, 768},
        };
        for (const PictureSize &s : sizes) {
            int w = 0, h = 0, bpp = 0;
            EXPECT_EQ(pcx_read_header(s.name, nullptr, &w, &h, &bpp, nullptr), PCX_ERROR_NONE) << s.name;
            EXPECT_EQ(w, s.w) << s.name;
            EXPECT_EQ(h, s.h) << s.name;
        }
        for (const char *logo : {"PreLoadLogo.pcx", "2_PreLoadLogo.pcx"}) {
            int w = 0, h = 0, bpp = 0;
            ASSERT_EQ(pcx_read_header(logo, nullptr, &w, &h, &bpp, nullptr), PCX_ERROR_NONE) << logo;
            const int screen_w = logo[0] == '2' ? 1024 : 640;
            EXPECT_GT(w, 0);
            EXPECT_LE(w, screen_w / 2) << logo;
            EXPECT_LE(h, screen_w / 4) << logo;
        }

        for (const char *name : {"PreLoad.pcx", "2_PreLoad.pcx", "PreLoadLogo.pcx", "2_PreLoadLogo.pcx",
                                 "LoadingBG.pcx", "2_LoadingBG.pcx"}) {
            int w = 0, h = 0, bpp = 0;
            ubyte pal[768];
            ASSERT_EQ(pcx_read_header(name, nullptr, &w, &h, &bpp, pal), PCX_ERROR_NONE) << name;
            std::vector<ubyte> pixels((size_t)w * h);
            ASSERT_EQ(pcx_read_bitmap(name, pixels.data(), nullptr, 1), PCX_ERROR_NONE) << name;
            std::set<int> used(pixels.begin(), pixels.end());
            EXPECT_GT(used.size(), 16u) << name << ": a drawn picture has more than a few colours";
            for (int index : used) {
                EXPECT_FALSE(pal[index * 3] == 0 && pal[index * 3 + 1] == 255 && pal[index * 3 + 2] == 0)
                    << name << " uses pure green at index " << index;
            }
        }

        // The mask that selects the high-resolution art is the pilot screen's:
        // its eight buttons' hot spots and 255 elsewhere.
        std::vector<ubyte> mask(1024 * 768);
        ASSERT_EQ(pcx_read_bitmap("2_ChoosePilot-m.pcx", mask.data(), nullptr, 1), PCX_ERROR_NONE);
        EXPECT_EQ(std::set<int>(mask.begin(), mask.end()), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 255}));
    });
}

// The pointers fit the 32x32 block saved under the mouse every frame; the
// loading bars fit the screen at the place the loading screen draws them.
TEST(BundledData, AnimationsFitWhereTheyAreDrawn)
{
    with_bundled_files([] {
        for (const char *name : {"cursor", "cursorweb"}) {
            anim *a = anim_load(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_GE(a->total_frames, 1) << name;
            EXPECT_LE(a->width, 32) << name;
            EXPECT_LE(a->height, 32) << name;
            EXPECT_GT(a->fps, 0) << name;
            EXPECT_EQ(anim_free(a), 0);
        }
        struct Bar {
            const char *name;
            int x, y, screen_w, screen_h;
        };
        for (const Bar &b : {Bar{"Loading", 63, 316, 640, 480}, Bar{"2_Loading", 101, 505, 1024, 768}}) {
            anim *a = anim_load(b.name);
            ASSERT_NE(a, nullptr) << b.name;
            EXPECT_GE(a->total_frames, 2) << b.name;
            EXPECT_LE(b.x + a->width, b.screen_w - b.x) << b.name << ": the bar is centred across the screen";
            EXPECT_LE(b.y + a->height, b.screen_h) << b.name;
            EXPECT_EQ(anim_free(a), 0);
        }
    });
}

// The three fonts load into their glyph pages, grow from font01 to font03,
// draw every printable character, and hold the clock print's narrow one.
TEST(BundledData, FontsLoadWithEveryPrintableCharacter)
{
    with_bundled_files([] {
        ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
        int heights[3] = {0, 0, 0};
        const char *names[3] = {"font01.bf", "font02.bf", "font03.bf"};
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(font_load_and_select(names[i]), i) << names[i];
            heights[i] = gr_get_font_height();
            for (int c = 33; c < 127; c++) {
                int w = 0, spacing = 0;
                EXPECT_EQ(gr_char_width_and_spacing(c, 0, &w, &spacing), c - 32) << names[i] << " " << (char)c;
                EXPECT_GT(w, 0) << names[i] << " " << (char)c;
                EXPECT_GT(spacing, 0) << names[i] << " " << (char)c;
            }
            int one_w = 0, one_spacing = 0, narrow_w = 0, narrow_spacing = 0;
            gr_char_width_and_spacing('1', 0, &one_w, &one_spacing);
            EXPECT_GE(gr_char_width_and_spacing(lcl_special_chars + 1, 0, &narrow_w, &narrow_spacing), 0)
                << names[i];
            EXPECT_EQ(narrow_spacing, one_spacing) << names[i];
            int text_w = 0, text_h = 0;
            gr_get_string_size(&text_w, &text_h, "Merovane: Zorevoze", 9999);
            EXPECT_LT(text_w, 1024 / 2) << names[i];
        }
        EXPECT_GE(heights[0], 10);
        EXPECT_LT(heights[0], heights[1]);
        EXPECT_LT(heights[1], heights[2]);

        // Our first font matches no language's font checksum: the language
        // comes from the settings (English by default).
        EXPECT_EQ(game_detect_language(), -1);
    });
}

// The sky: "stars.tbl" reads without a warning, every image it names loads,
// the two dust sets load (a missing clip would be fatal), and the subspace
// tunnel's models and glow are there.
TEST(BundledData, SkyTableAndItsImagesLoad)
{
    with_bundled_files([] {
        testutil::WarningRecorder warnings;
        ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
        bm_init();
        model_init();
        starfield_init();
        EXPECT_GE(starfield_count(0, 1), 3);
        EXPECT_EQ(starfield_count(1, 1), 2);
        for (starfield_bitmap &sb : Starfield_bitmap_table) {
            starfield_load_entry_bitmaps(&sb, 0);
            EXPECT_GE(sb.bitmap, 0) << sb.name;
        }
        for (starfield_bitmap &sb : Sun_table) {
            starfield_load_entry_bitmaps(&sb, 1);
            EXPECT_GE(sb.bitmap, 0) << sb.name;
            EXPECT_GE(sb.glow_bitmap, 0) << sb.glow_name;
            for (int i = 0; i < sb.flare_texture_count; i++) {
                EXPECT_GE(sb.flare_textures[i].bitmap, 0) << sb.flare_textures[i].name;
            }
        }
        EXPECT_TRUE(Sun_table[0].has_flare);
        starfield_load_dust(0);
        starfield_load_dust(1);
        for (int i = 0; i < MAX_DUST_CLIPS; i++) {
            EXPECT_GE(Dust_sets[DUST_SET_NEBULA][i].frame_count, 2);
        }
        EXPECT_GE(model_load("subspace_small.tof"), 0);
        EXPECT_GE(model_load("subspace_big.tof"), 0);
        EXPECT_GE(bm_load("SunGlow01"), 0);
        EXPECT_TRUE(warnings.messages().empty()) << warnings.messages()[0];
    });
}

// The full nebula: its tables read without a warning, every poof and bolt
// picture loads, the fog colour is the one the art recipe names and the sky
// sphere model loads.
TEST(BundledData, NebulaAndLightningTablesWithTheirArt)
{
    with_bundled_files([] {
        testutil::WarningRecorder warnings;
        ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
        bm_init();
        model_init();
        neb2_init();
        lightning_init();
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
        EXPECT_EQ(Neb2_bitmap_count, 1);
        EXPECT_EQ(Neb2_poof_count, 4);
        ASSERT_GE(Num_bolt_types, 3);
        for (int i = 0; i < Num_bolt_types; i++) {
            EXPECT_GE(Bolt_types[i].texture, 0) << Bolt_types[i].name;
            EXPECT_GE(Bolt_types[i].glow, 0) << Bolt_types[i].name;
        }
        ASSERT_GE(Num_storm_types, 3);
        for (int i = 0; i < Num_storm_types; i++) {
            for (int k = 0; k < Lightning_storm_types[i].num_bolt_types; k++) {
                EXPECT_GE(Lightning_storm_types[i].bolt_types[k], 0) << Lightning_storm_types[i].name;
            }
        }
        // The nebula texture's palette gives the fog colour its recipe names.
        Mission_info.flags |= MISSION_FLAG_FULLNEB;
        SAFE_STRCPY(Neb2_texture_name, Neb2_bitmap_names[0]);
        neb2_level_setup();
        EXPECT_EQ(Neb2_fog_color[0], 42);
        EXPECT_EQ(Neb2_fog_color[1], 70);
        EXPECT_EQ(Neb2_fog_color[2], 136);
        for (int i = 0; i < Neb2_poof_count; i++) {
            EXPECT_GE(Neb2_poof_handles[i], 0) << Neb2_poof_names[i];
        }
        EXPECT_GE(model_load("spherec.tof"), 0);
    });
}

// The weapons: the muzzle-flash, explosion and weapon tables read without a
// warning, every picture and animation they name loads, and the classes come
// out sorted with a default countermeasure.
TEST(BundledData, WeaponTablesAndTheirArtLoad)
{
    with_bundled_files([] {
        testutil::WarningRecorder warnings;
        ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
        bm_init();
        iff_init();
        species_init();
        gamesnd_parse_soundstbl();
        mflash_init();
        weapon_init();
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
        const char *const order[] = {"Red Laser",         "Green Laser",    "Rail Gun",      "Turret Laser",
                                     "Flak Cannon",       "Harrow Beam",    "Hornet Missile", "Lance Missile",
                                     "Dart Rocket",
                                     "Swarm Missile",     "Corkscrew Missile", "EMP Bomb",   "Artillery Tag",
                                     "Strike Torpedo",    "Flare"};
        const int classes = (int)(sizeof(order) / sizeof(order[0]));
        ASSERT_EQ(Num_weapon_types, classes);
        for (int i = 0; i < Num_weapon_types; i++) {
            const weapon_class_info &w = Weapon_classes[i];
            EXPECT_STREQ(w.name, order[i]);
            if (w.subtype != WEAPON_SUBTYPE_BEAM) {
                EXPECT_EQ(w.render_type, WEAPON_RENDER_LASER) << w.name;
                EXPECT_GE(w.laser_bitmap, 0) << w.name;
            }
            if (!(w.flags & WCF_COUNTERMEASURE)) {
                EXPECT_EQ(w.impact_explosion, 0) << w.name;
            }
        }
        EXPECT_EQ(Default_countermeasure_class, classes - 1);
        EXPECT_GE(Weapon_classes[0].laser_glow, 0);
        for (const char *trailed : {"Hornet Missile", "Lance Missile", "Dart Rocket", "Swarm Missile", "Strike Torpedo"}) {
            const int i = weapon_class_lookup_by_name(trailed);
            ASSERT_GE(i, 0) << trailed;
            EXPECT_GE(Weapon_classes[i].trail.bitmap, 0) << trailed;
        }
        EXPECT_EQ(Weapon_classes[0].muzzle_flash, 0);
        ASSERT_EQ(Weapon_explosions.size(), 1u);
        EXPECT_EQ(Weapon_explosions[0].lod_count, 2);
        mflash_page_in(true);
        EXPECT_GE(Muzzle_flash_types[0].blobs[0].anim_bitmap, 0);
        flak_level_init();
        EXPECT_GE(Flak_explosion_bitmap, 0) << "the flak burst animation";
        flak_level_end();
        EXPECT_EQ(Num_player_weapon_precedence, 6);
        EXPECT_EQ(Player_weapon_precedence[0], 1);
    });
}

// The AI tables: "ai.tbl" reads (a parse error would be fatal) with its
// classes, and the profiles are the built-in one.
TEST(BundledData, AiTablesRead)
{
    with_bundled_files([] {
        testutil::WarningRecorder warnings;
        ai_init();
        ai_profiles_init();
        EXPECT_GE(Num_ai_classes, 2);
        for (int i = 0; i < Num_ai_classes; i++) {
            EXPECT_EQ(ai_class_lookup(Ai_class_names[i]), i) << Ai_class_names[i];
        }
        EXPECT_GE(Num_ai_profiles, 1);
        EXPECT_STREQ(Ai_profiles[Default_ai_profile].profile_name, "CV2 RETAIL");
        EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    });
}

// The main hall's pictures are rendered, and its doors open as animations:
// at both resolutions each door's first frame is the closed door the hall's
// picture shows there, its last frame is open (much of it differs, and it
// is brighter: the lit room behind, the woken screens), and every step
// changes it.
TEST(BundledData, MainHallDoorsOpenFromThePictureInSteps)
{
    struct Res {
        const char *prefix;
        int scale10;  // tenths: 10 for 640x480, 16 for 1024x768
    };
    // Region rectangles in 640x480 pixels (art/mainhall.sh, art/screens/mainhall.ui).
    const int regions[7][4] = {{520, 360, 90, 70}, {40, 150, 90, 190}, {200, 130, 110, 210}, {360, 150, 90, 190},
                               {500, 200, 90, 120}, {150, 370, 150, 50}, {330, 370, 110, 50}};
    dataset::with_files([&] {
        ASSERT_EQ(gr_init(GR_1024, GR_STUB, 16, 1024, 768), 1);
        bm_init();
        for (const Res &res : {Res{"", 10}, Res{"2_", 16}}) {
            const std::string hall_name = std::string(res.prefix) + "MainHall1";
            EXPECT_GE(bm_load(hall_name.c_str()), 0) << hall_name;
            // The picture's pixels as blue, green, red bytes of 32-bit
            // words, as the animation player decodes frames.
            const gltest::tga_image picture = screentest::read_picture(dataset::file("interface/" + hall_name + ".pcx"));
            ASSERT_TRUE(picture.ok);
            ASSERT_EQ(picture.width, 64 * res.scale10);
            std::vector<uint32_t> deck;
            for (const gltest::rgb &c : picture.pixels) {
                deck.push_back(0xff000000u | (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | (uint32_t)c.b);
            }
            const int deck_w = picture.width;
            // A rendered scene, not flat plates: the palette's colours used.
            std::set<uint32_t> colours(deck.begin(), deck.end());
            EXPECT_GT(colours.size(), 200u) << hall_name;

            for (int n = 0; n < 7; n++) {
                const std::string name = std::string(res.prefix) + "hall_door" + std::to_string(n);
                SCOPED_TRACE(name);
                // The frames as the animation player decodes them.
                anim *a = anim_load((name + ".ani").c_str());
                ASSERT_NE(a, nullptr);
                const int frames = a->total_frames;
                ASSERT_GE(frames, 4);
                const int w = a->width, h = a->height;
                anim_instance *inst = anim_start_frame_decoding(a, 32);
                ASSERT_NE(inst, nullptr);
                const int x0 = regions[n][0] * res.scale10 / 10, y0 = regions[n][1] * res.scale10 / 10;
                std::vector<std::vector<uint32_t>> pixels;
                for (int f = 0; f < frames; f++) {
                    const ubyte *frame = anim_get_next_frame(inst, 0, 0, 32);
                    ASSERT_NE(frame, nullptr);
                    pixels.emplace_back((const uint32_t *)frame, (const uint32_t *)frame + w * h);
                }
                anim_stop_frame_decoding(inst);
                anim_free(a);
                EXPECT_EQ(w, regions[n][2] * res.scale10 / 10);
                EXPECT_EQ(h, regions[n][3] * res.scale10 / 10);
                // Blue, green, red bytes: near within 12 each.
                auto near = [](uint32_t got, uint32_t want) {
                    for (int shift : {0, 8, 16}) {
                        if (std::abs((int)((got >> shift) & 255) - (int)((want >> shift) & 255)) > 12) {
                            return false;
                        }
                    }
                    return true;
                };
                auto brightness = [](const std::vector<uint32_t> &p) {
                    long sum = 0;
                    for (uint32_t v : p) {
                        sum += (v & 255) + ((v >> 8) & 255) + ((v >> 16) & 255);
                    }
                    return sum / (long)p.size();
                };
                int like_deck = 0, like_first = 0;
                for (int y = 0; y < h; y++) {
                    for (int x = 0; x < w; x++) {
                        const uint32_t f0 = pixels[0][(size_t)y * w + x];
                        like_deck += near(f0, deck[(size_t)(y0 + y) * deck_w + x0 + x]);
                        like_first += near(pixels.back()[(size_t)y * w + x], f0);
                    }
                }
                EXPECT_GT(like_deck, w * h * 95 / 100) << "the first frame is the closed door of the picture ";
                EXPECT_LT(like_first, w * h * 80 / 100) << "the last frame is open";
                EXPECT_GT(brightness(pixels.back()), brightness(pixels[0])) << "the room behind is lit " << n;
                for (int f = 1; f < frames; f++) {
                    EXPECT_NE(pixels[f], pixels[f - 1]) << "frame " << f;
                }
            }
        }
    });
}
