// Set-up of the briefing screens' headless tests: the loadout screens' set-up
// (input, sounds, popups, events, the loadout tests' classes) with the
// bundled art of the briefing and command briefing screens copied into the
// game tree, one species whose map icons are our bundled icon animations,
// and a briefing of our own made by hand: stage texts, cameras looking down
// on the map and icons, owned as the mission reader owns them.
#ifndef TEST_MISSIONUI_BRIEF_FIXTURE_H
#define TEST_MISSIONUI_BRIEF_FIXTURE_H

#include "shipselect_fixture.h"

#include "mission/missionbriefcommon.h"
#include "missionui/missionbrief.h"
#include "missionui/missionbrief_internal.h"
#include "missionui/missioncmdbrief.h"
#include "species_defs/species_defs.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace brieftest {

using shipseltest::has;
using uitest::Input;

// The map icon animations by icon type: every type is our fighter shape
// but type 2 (cargo) and 33 (jump node).
inline const char *icon_shape(int type)
{
    return type == 2 ? "cargo" : (type == 33 ? "jumpnode" : "fighter");
}

class BriefTest : public shipseltest::ShipSelectTest {
protected:
    void SetUp() override
    {
        ShipSelectTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        const char *const prefixes[] = {"Brief",  "2_Brief", "BRB_",     "2_BRB_",          "BPB_",         "2_BPB_",
                                        "TSB_",   "2_TSB_",  "InfoBox",  "2_Infobox",       "iconb_",       "iconf_",
                                        "iconh_", "CBB_",    "2_CBB_",   "CommandBrief",    "2_CommandBrief",
                                        "CB_default", "cb_picket"};
        testutil::copy_prefixed_files(from, to, prefixes);
        for (const char *model : {"unknownship.tof", "subspacenode.tof"}) {
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/models/" + model,
                                       game() + "/data/models/" + model,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        rescan();

        saved_species_.swap(Species);
        species_info s;
        memset(&s, 0, sizeof(s));
        SAFE_STRCPY(s.species_name, "Holmar");
        for (int t = 0; t < BRIEF_ICON_TYPES; t++) {
            snprintf(s.icon_bitmaps[t].filename, sizeof(s.icon_bitmaps[t].filename), "iconb_%s", icon_shape(t));
            s.icon_bitmaps[t].first_frame = -1;
            hud_anim_prepare(&s.icon_fade_anims[t], 0, 0, (std::string("iconf_") + icon_shape(t)).c_str());
            hud_anim_prepare(&s.icon_highlight_anims[t], 0, 0, "iconh_ring");
        }
        Species.push_back(s);
        for (int c = 0; c < shipseltest::SHIPS; c++) {
            Ship_classes[c].species = 0;
        }

        briefs_free();
        Briefing = nullptr;
        strcpy(Mission_info.name, "Picket Drill");
        Player->auto_advance = 1;
        Briefing_voice_enabled = 1;
        Brief_voice_paused = 0;
        Brief_closeup_icon = nullptr;
        Brief_inited = 0;
        help_overlay_set_state(HELP_BRIEFING, 0);
        help_overlay_set_state(HELP_COMMAND, 0);
    }
    void TearDown() override
    {
        if (Brief_inited) {
            common_select_close();
        }
        brief_close();
        cmd_brief_close();
        briefs_free();
        cmd_brief_reset();
        Briefing = nullptr;
        Cur_cmd_brief = nullptr;
        Brief_current_stage = -1;
        Brief_closeup_icon = nullptr;
        Brief_voice_paused = 0;
        Player->auto_advance = 0;
        Species.swap(saved_species_);
        ShipSelectTest::TearDown();
    }

    // Stage s of team 0's briefing: text (copied to the heap, as read), a
    // camera 1000 above the origin looking down with forward as screen up.
    brief_stage &add_stage(const char *text, int camera_time = 0)
    {
        briefing &b = Briefings[0];
        brief_stage &st = b.stages[b.num_stages++];
        memset(&st, 0, sizeof(st));
        st.text = (char *)mem_alloc(strlen(text) + 1);
        strcpy(st.text, text);
        strcpy(st.voice, "none");
        st.camera_pos = {0.0f, 1000.0f, 0.0f};
        st.camera_orient.rvec = {1.0f, 0.0f, 0.0f};
        st.camera_orient.uvec = {0.0f, 0.0f, 1.0f};
        st.camera_orient.fvec = {0.0f, -1.0f, 0.0f};
        st.camera_time = camera_time;
        st.formula = -1;
        return st;
    }
    // Gives a stage its icons: (type, ship class, map position x, z).
    struct icon_spec {
        int type, ship_class;
        float x, z;
    };
    void set_icons(brief_stage &st, const std::vector<icon_spec> &icons)
    {
        mem_free(st.icons);
        st.icons = (brief_icon *)mem_alloc(sizeof(brief_icon) * icons.size());
        st.num_icons = (int)icons.size();
        for (size_t i = 0; i < icons.size(); i++) {
            brief_icon &bi = st.icons[i];
            memset(&bi, 0, sizeof(bi));
            bi.type = icons[i].type;
            bi.ship_class = icons[i].ship_class;
            bi.pos = {icons[i].x, 0.0f, icons[i].z};
            bi.id = (int)i + 1;
            bi.team = 0;
            bi.fadein_anim.first_frame = -1;
            bi.highlight_anim.first_frame = -1;
        }
    }

    // Opens the screen as the state machine does.
    void open_briefing()
    {
        brief_init();
        screen_open_ = Brief_inited != 0;
        take_events();
    }

    // One frame of the briefing with the frame time of the input's step.
    void brief_step(const Input &in)
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        frame([dt]() { brief_do_frame(dt); }, in);
    }
    std::vector<int> brief_sounds(const Input &in, const std::vector<int> &watch = {9, 10, 14, 16, 18, 42})
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        return sounds_of([dt]() { brief_do_frame(dt); }, in, watch);
    }
    // Frames of dt ms until pred holds; the frames run, or -1 when it never
    // did within max_frames.
    template <class Pred>
    int brief_until(Pred pred, int dt, int max_frames)
    {
        for (int i = 1; i <= max_frames; i++) {
            brief_step(uitest::wait(dt));
            if (pred()) {
                return i;
            }
        }
        return -1;
    }

    std::vector<species_info> saved_species_;
};

}  // namespace brieftest

#endif
