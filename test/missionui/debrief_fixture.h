// The debriefing screen's headless set-up: the briefing screens' set-up with
// the debriefing's art, "traitor.tbl" and an empty debriefing; in
// multiplayer this machine as the host of a two-player netgame with the
// chat box's art, its mission file and the tracker off.
#ifndef TEST_MISSIONUI_DEBRIEF_FIXTURE_H
#define TEST_MISSIONUI_DEBRIEF_FIXTURE_H

#include "brief_fixture.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "hud/hudmessage.h"
#include "iff_defs/iff_defs.h"
#include "mission/missioncampaign.h"
#include "mission/missioncampaign_internal.h"
#include "mission/missiongoals.h"
#include "missionui/missiondebrief.h"
#include "missionui/missiondebrief_internal.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "playerman/pilotfile.h"
#include "bmpman/bmpman.h"
#include "graphics/font.h"
#include "sexp/sexp.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "network/chatbox_internal.h"
#include "support/chatbox_art.h"
#include "support/network_recorder.h"
#include "support/stream_recorder.h"
#include "gamesnd/eventmusic.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_voice_internal.h"
#include "osapi/osapi.h"
#include "network/multi_endgame.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"
#include "support/tracker_server.h"
#include "support/test_util.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace debrieftest {

using namespace loadouttest;
using brieftest::BriefTest;
using uitest::Input;

// One stage whose formula is plainly true, so a reader of this table gets one text, one voice name
// and one recommendation. Both multi-line texts end with the same $end_multi_text marker.
const char *const TRAITOR_TBL = "#Debriefing_info\n"
                                "$Num stages: 1\n"
                                "$Formula: ( true )\n"
                                "$multi text\n"
                                "You fired on your own side.\n"
                                "$end_multi_text\n"
                                "$Voice: traitor.ogg\n"
                                "$Recommendation text:\n"
                                "Find another line of work.\n"
                                "$end_multi_text\n";

// The campaign of the campaign roads: m1 leads on to m2, or back to itself.
inline std::string campaign_file(bool back_to_itself)
{
    // With true the first mission's formula names m1.cv2 again, so the campaign stays where it is;
    // with false it names m2.cv2, whose own formula ends the campaign.
    return std::string("$Name: Drill Run\n$Type: single\n$Mission: m1.cv2\n+Formula: ( next-mission \"") +
           (back_to_itself ? "m1.cv2" : "m2.cv2") + "\" )\n$Mission: m2.cv2\n+Formula: ( end-of-campaign )\n#End\n";
}

// Tests first add stages with add_debrief_stage, then call enter_from, run frames through step,
// click or step_answering, and read the result with stage_index and lines. The stages have to
// exist before the entry, and game state set here is global, so TearDown undoes it for the next
// test.
class DebriefTest : public BriefTest {
protected:
    void SetUp() override
    {
        BriefTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        // The art is copied before the table is written, because write_game_file ends with a
        // rescan and that one rescan then comes after both.
        testutil::copy_prefixed_files(from, to, {"DB_", "2_DB_", "Debrief", "2_Debrief"});
        write_game_file("data/tables/traitor.tbl", TRAITOR_TBL);
        debrief_reset_state();
        sexp_init();
        debriefs_free();
        // add_debrief_stage appends at num_stages, so the counts have to start from zero or the
        // first added stage would land behind leftovers.
        for (debriefing &d : Debriefings) {
            d.num_stages = 0;
        }
        // What an earlier campaign held is freed: the start-up reset only empties
        // the record.
        mission_campaign_clear();
        mission_campaign_init();
        Mission_info.flags = 0;
        // The same name as the mission file that the multiplayer set-up writes under
        // data/missions.
        strcpy(Current_mission_filename, "drill.cv2");
        Num_goals = 0;
        Num_mission_events = 0;
        Player_ship = nullptr;
        strcpy(Player->callsign, "Wren");
        Player->mission_failures = 0;
        Player->show_skip_popup = 1;
        scoring_clear(&Player->stats);
        scoring_level_init(&Player->stats);
        help_overlay_set_state(HELP_DEBRIEF, 0);
    }
    void TearDown() override
    {
        // Debrief_stages holds pointers to stages, so the screen's state is reset before
        // debriefs_free lets the debriefings go. The base class comes last, the reverse of SetUp.
        debrief_reset_state();
        debriefs_free();
        mission_campaign_clear();
        Mission_info.flags = 0;
        Player_ship = nullptr;
        BriefTest::TearDown();
    }

    void write_game_file(const std::string &rel, const std::string &contents)
    {
        // The path is relative to the test's game root, and the rescan follows the write so that
        // the game's file lookup can find the new file.
        testutil::write_file(game() + "/" + rel, contents);
        rescan();
    }

    // A stage of team 0's debriefing, owned as the mission reader owns it.
    debrief_stage &add_debrief_stage(const char *text, bool shown = true, const char *voice = "",
                                     const char *recommendation = nullptr)
    {
        // Takes the next free slot: two calls on an empty debriefing fill stages 0 and 1 and leave
        // num_stages at 2. The reference returned points into Debriefings, so a test can still
        // alter the stage before it enters the screen.
        debriefing &d = Debriefings[0];
        debrief_stage &st = d.stages[d.num_stages++];
        // Zeroing comes first: it clears the fields not set below and supplies the terminating
        // zero for the voice name, since strncpy copies at most one byte less than the array
        // holds.
        memset(&st, 0, sizeof(st));
        st.formula = shown ? Sexp_locked_true : Sexp_locked_false;
        // The texts are copied to the game's heap, so callers may pass string literals although
        // the debriefing owns its texts. A null recommendation stays null.
        st.text = dup(text);
        st.recommendation_text = dup(recommendation);
        strncpy(st.voice, voice, sizeof(st.voice) - 1);
        return st;
    }
    static char *dup(const char *text)
    {
        if (!text) {
            return nullptr;
        }
        char *c = (char *)mem_alloc(strlen(text) + 1);
        strcpy(c, text);
        return c;
    }

    // The state machine's steps into and out of the screen.
    void enter_from(int old_state)
    {
        // Entry goes through the game's own state step instead of a direct call of the screen's
        // set-up. Events posted on the way in are then dropped, so a later take_events shows what
        // the test itself caused.
        game_enter_state(old_state, GS_STATE_DEBRIEF);
        take_events();
    }
    void leave_to(int new_state) { game_leave_state(GS_STATE_DEBRIEF, new_state); }

    void step(const Input &in)
    {
        // The input's milliseconds also drive the screen: 50 ms of scripted time becomes a frame
        // time of 0.05 s.
        const float dt = (float)in.dt_ms / 1000.0f;
        frame([dt]() { debrief_do_frame(dt); }, in);
    }
    std::vector<int> step_sounds(const Input &in, const std::vector<int> &watch = {4, 5, 7, 9, 10, 14, 15, 18})
    {
        const float dt = (float)in.dt_ms / 1000.0f;
        return sounds_of([dt]() { debrief_do_frame(dt); }, in, watch);
    }
    // A click at a base-resolution point over five frames; the sounds heard.
    std::vector<int> click(int x, int y)
    {
        std::vector<int> heard;
        // The pointer rests on the spot before the press and after the release, so sounds of
        // pointing are caught along with those of the click. Results are appended in frame order,
        // and a sound reported in two frames appears twice.
        for (const Input &in : {uitest::at(x, y), uitest::press_at(x, y), uitest::at(x, y), uitest::release_at(x, y),
                                uitest::at(x, y)}) {
            const std::vector<int> s = step_sounds(in);
            heard.insert(heard.end(), s.begin(), s.end());
        }
        return heard;
    }
    // One frame whose popup (if any) gets the answer key.
    void step_answering(const Input &in, SDLKey answer)
    {
        // The answer key goes to run, apart from the input that the debriefing's own frame
        // receives.
        run({uitest::key_in(answer)}, [&]() { step(in); });
    }

    // A mission of kills and hits whose numbers the all-time record shows.
    void fly_mission()
    {
        // The all-time and mission figures differ so that a sum can be told from its parts: scores
        // 400 and 60 make 460, kills 3 and 2 make 5, shots 100 and 40 make 140. The mission's 10
        // hits in 40 shots are 25 percent.
        scoring_record &s = Player->stats;
        s.score = 400;
        s.kills[KESTREL] = 3;
        s.kill_count = 3;
        s.kill_count_valid = 3;
        s.missions_flown = 2;
        s.primary_shots_fired = 100;
        s.mission_score = 60;
        s.mission_kills[HERON] = 2;
        s.mission_valid_kills[HERON] = 2;
        s.mission_kill_count = 2;
        s.mission_kill_count_valid = 2;
        s.mission_primary_shots_fired = 40;
        s.mission_primary_shots_hit = 10;
    }

    void load_campaign(bool back_to_itself)
    {
        write_game_file("data/missions/drill.cc2", campaign_file(back_to_itself));
        // A failed ASSERT returns from this helper and not from the calling test, and the campaign
        // mode below is then not set.
        ASSERT_EQ(mission_campaign_load("drill", Player, 0), 0);
        ASSERT_EQ(mission_campaign_advance(), 0);
        game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    }

    static int stage_index(const char *text)
    {
        // Compares contents, not pointers, because the stages hold copies of their texts. Stages
        // without text are skipped, the first of equal texts wins, and -1 means the screen did not
        // take the stage up.
        for (int i = 0; i < Debrief_num_stages; i++) {
            if (Debrief_stages[i]->text && !strcmp(Debrief_stages[i]->text, text)) {
                return i;
            }
        }
        return -1;
    }
    static std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (int i = 0; i < Debrief_num_text_lines; i++) {
            // A null line becomes an empty string, as std::string may not be built from null;
            // entry i of the result thus stays line i of the screen.
            out.push_back(Debrief_text_lines[i] ? Debrief_text_lines[i] : "");
        }
        return out;
    }
};

// Adds the network side to the single-player set-up. Globals for the table checks, the tracker and
// the login are saved, replaced with fixed values and put back in TearDown.
class DebriefMultiTest : public DebriefTest {
protected:
    void SetUp() override
    {
        DebriefTest::SetUp();
        testutil::copy_chatbox_art(game());
        write_game_file("data/missions/drill.cv2", MISSION_BYTES);
        game_mode = GM_MULTIPLAYER;
        net_players[0] = net_player();
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[0].pilot = Player;
        local_net_player = &net_players[0];
        netgame = netgame_info();
        // The order matters: TearDown restores these four by index.
        saved_tables_ = {weapons_tbl_checksummed, tables_checked, Modular_tables_loaded, tracker_enabled};
        weapons_tbl_checksummed = 1;
        tables_checked = 1;
        Modular_tables_loaded = 0;
        tracker_enabled = 0;
        tracker_session_id = -1;
        Tracker_stats_stored = -1;
        SAFE_STRCPY(saved_login_, tracker_login_name);
        SAFE_STRCPY(tracker_login_name, "wren_login");
        // Just slot 0 of net_players is filled above; the second player exists as this count in
        // the recorder.
        net_.players = 2;
    }
    void TearDown() override
    {
        // The screen is left while the netgame, the local player and the multiplayer mode still
        // stand, before they are reset below. A test that has already left it skips this.
        if (Debrief_inited) {
            leave_to(GS_STATE_MAIN_MENU);
        }
        weapons_tbl_checksummed = saved_tables_[0];
        tables_checked = saved_tables_[1];
        Modular_tables_loaded = saved_tables_[2];
        tracker_enabled = saved_tables_[3];
        tracker_socket.Close();
        tracker_session_id = -1;
        tracker_timeout_override_s = 0;
        Tracker_stats_stored = 0;
        SAFE_STRCPY(tracker_login_name, saved_login_);
        net_players[0] = net_player();
        local_net_player = nullptr;
        game_mode = GM_NORMAL;
        DebriefTest::TearDown();
    }

    static uint mission_crc()
    {
        // Covers the same bytes SetUp writes to drill.cv2, without the terminating zero, so it
        // equals the checksum of the file on disk.
        return cf_crc32_update(0, (const ubyte *)MISSION_BYTES, (int)strlen(MISSION_BYTES));
    }

    static constexpr const char *MISSION_BYTES = "#Mission Info\n$Name: Drill\n#End\n";
    // As a member it is in place before SetUp runs and stays until after TearDown, so leaving the
    // screen there is still recorded.
    testutil::NetworkRecorder net_;
    std::vector<int> saved_tables_;
    char saved_login_[TRACKER_FIELD_LEN + 1] = {};
};

}  // namespace debrieftest

#endif
