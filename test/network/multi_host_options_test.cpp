// The host options screen headless, through the game's state machine: the
// host of a forming game (the server, with two clients) opens it over the
// create game screen, whose chat box stays open. The controls filled from
// the netgame as the recording renderer sees them drawn, the group buttons
// and their sounds, the sliders acting at once (the skill held at 2 in team
// games), the boxes' characters and lengths, Accept's limits with their
// warning popups in order, what Accept stores (the netgame, the host
// pilot's file read back, the voice settings) and sends (NETGAME_OPTIONS
// through the recording transport), Escape keeping only the slider changes,
// the keyboard between the boxes and the chat line, and both resolutions.

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_create_internal.h"
#include "network/multi_voice_internal.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/net_clock.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/chatbox_art.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/popup_answers.h"
#include "support/one_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace uitest;
using testutil::NetRole;
using testutil::RecordingTransport;
using testutil::test_address;
using Bytes = std::vector<ubyte>;

// SetUp hands this to game_set_frame_wait. It ignores its argument and returns at once, so a test
// can run hundreds of passes without spending real time between them.
void no_wait(unsigned int) {}

// Turns a handle back into the art's name without its extension, so the tests can compare plain
// names such as MH_020002. The cut is at the first dot. A name without a dot comes back whole,
// since substr with npos takes everything.
std::string bitmap_name(int handle)
{
    char name[MAX_FILENAME_LEN] = {};
    bm_get_filename(handle, name);
    const std::string full = name;
    return full.substr(0, full.find('.'));
}

// Covers just what the tests type into boxes: lower-case letters, digits and the minus sign. It
// counts on SDL's letter and digit keys being consecutive, so '7' becomes SDLK_0 + 7. Other
// characters give SDLK_UNKNOWN, so extend this before typing anything new.
SDLKey key_of(char c)
{
    if (c >= 'a' && c <= 'z') {
        return (SDLKey)(SDLK_a + (c - 'a'));
    }
    if (c >= '0' && c <= '9') {
        return (SDLKey)(SDLK_0 + (c - '0'));
    }
    return c == '-' ? SDLK_MINUS : SDLK_UNKNOWN;
}

// Appends the value low byte first, as four bytes whatever its size. 500 is 0x1F4 and goes in as
// F4 01 00 00. Negative limits work too, because each shifted value is masked to its low byte.
void put_int(Bytes &b, int v)
{
    for (int i = 0; i < 4; i++) {
        b.push_back((ubyte)((v >> (8 * i)) & 0xFF));
    }
}

// NETGAME_OPTIONS sub-code 0 as it travels: the 32-byte options record.
Bytes options_packet(const multi_server_options &o)
{
    // Two bytes of message type and sub-code come first, then the record. The two zeros after
    // endgame_set fill the record up to offset 4, where flags starts. The whole is 2 + 32 = 34
    // bytes, the length the sending tests count in.
    Bytes b = {0x28, 0x00, o.squad_set, o.endgame_set, 0, 0};
    put_int(b, o.flags);
    put_int(b, (int)o.respawn);
    b.push_back(o.max_observers);
    b.push_back(o.skill_level);
    b.push_back(o.voice_qos);
    // A filler byte after three single-byte fields, so that voice_token_wait starts at offset 16
    // of the record. Leaving it out would shift the four integers that follow and every packet
    // comparison would fail.
    b.push_back(0);
    put_int(b, o.voice_token_wait);
    put_int(b, o.voice_record_time);
    put_int(b, o.mission_time_limit);
    put_int(b, o.kill_limit);
    return b;
}

// The screen's places at 640x480.
struct point {
    // Pixels from the top left of the screen. The places below are corners, so the helpers add a
    // few pixels to land inside the control.
    int x, y;
};
// Indexed by the button enumeration that follows, so the two must keep the same order.
const point BUTTON_AT[12] = {{3, 160}, {3, 179}, {3, 196}, {3, 214}, {3, 257}, {3, 276},
                             {3, 294}, {3, 311}, {542, 158}, {598, 158}, {542, 377}, {572, 428}};
// The first two groups of four run in the order of the values stored: SQUAD_LEADERS is 1 in
// squad_set, and END_ANY, the third of its group, is 2 in endgame_set. The index matches the
// number in the art's name only up to END_HOST. MH_08 is the skill slider, so VOICE_ON draws
// MH_09, VOICE_OFF MH_10 and HOST_MODIFIES MH_13.
enum { SQUAD_HIGHEST = 0, SQUAD_LEADERS, SQUAD_ANY, SQUAD_HOST, END_HIGHEST, END_LEADERS, END_ANY, END_HOST,
       VOICE_ON, VOICE_OFF, HOST_MODIFIES, ACCEPT };
// Index into BOX_AT, and not the order down the screen: the time box at y 362 sits above the
// respawn box at y 394.
enum { BOX_RESPAWN = 0, BOX_TIME, BOX_VOICE_WAIT, BOX_KILLS, BOX_OBSERVERS };
const point BOX_AT[5] = {{36, 394}, {36, 362}, {467, 332}, {36, 425}, {36, 457}};
// A slider's corner and the width of one position. Position n covers the pixels from x + n * step
// up to the start of the next.
struct slider_place {
    int x, y, step;
};
// Positions count from 0 but the stored quality from 1, so position 4 gives a voice_qos of 5 and
// position 9 gives 10.
const slider_place VOICE_QUALITY = {428, 214, 19};
// Each position is worth half a second, starting at 500 ms: position 0 stores 500, position 3
// stores 2000 and position 9 stores 5000.
const slider_place MESSAGE_DURATION = {428, 261, 19};
// Five positions, 0 to 4, which are the values of game_skill_level themselves.
const slider_place SKILL = {237, 454, 36};

// Drives the real screen through gameseq_process_events. Input is queued for a pass, and the
// results are read from four places: the sound handles, the recorded drawing calls, the recording
// transport and the game's globals. A test usually sets up netgame after become_host and before
// open_screen, because the controls are filled on entry.
class MultiHostOptions : public UiSoundTest {
protected:
    // The order matters. The art has to be in the game folder before the rescan, the network state
    // has to be saved before become_host overwrites it, and become_host comes last because it
    // opens the chat box, which needs the art, and clears the transport.
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        std::filesystem::create_directories(game() + "/data/interface");
        testutil::copy_prefixed_files(from, game() + "/data/interface",
                                      {"MultiHost", "2_MultiHost", "MH_", "2_MH_"});
        testutil::copy_chatbox_art(game());
        testutil::copy_popup_art(game());
        rescan();
        bm_init();
        saved_.reset(new testutil::SavedNetState());
        net_clock_set(&clock_);
        transport_.reset(new RecordingTransport());
        // Both globals are changed by tests here, the skill by the slider as well as directly, so
        // their values are kept for TearDown to put back.
        saved_skill_ = game_skill_level;
        saved_ship_tables_ = Ship_tables_loaded;
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_MULTI_HOST_OPTIONS));
        game_set_frame_wait(no_wait);
        become_host();
    }
    // Closes the screen first, because a test may end with it still open; for tests that left it
    // already this is a second close. The role goes before the transport, and the saved network
    // state is released after both, so that their teardown cannot overwrite what it restores.
    void TearDown() override
    {
        multi_host_options_close();
        multi_create_reset();
        chatbox_destroy();
        multi_voice_close();
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        game_set_frame_wait(nullptr);
        role_.reset();
        transport_.reset();
        net_clock_set(nullptr);
        saved_.reset();
        game_skill_level = saved_skill_;
        Ship_tables_loaded = saved_ship_tables_;
        UiSoundTest::TearDown();
    }

    // The server and host "Host" (entry 0, id 100) of a forming game with
    // clients Alpha (entry 1, socket 11) and Beta (entry 2, socket 12), on
    // the create game screen with its chat box open.
    void become_host()
    {
        // May be called again within a test to start a fresh round. The old role is destroyed
        // here, ahead of the cleared tables, since passing a new NetRole straight to reset would
        // construct it while the old one still existed. It leaves game_skill_level and the mission
        // list alone, so loops must set those themselves.
        role_.reset();
        for (net_player &np : net_players) {
            np = net_player();
        }
        // Brings back the default options that many expectations rest on: squad rule 2,
        // end-mission rule 3, flags 0x3, 9999 kills, 2 observers and a 5000 ms message.
        netgame = netgame_info();
        netgame.state = NETGAME_STATE_FORMING;
        role_.reset(new NetRole(NetRole::SERVER));
        const char *names[3] = {"Host", "Alpha", "Beta"};
        for (int i = 0; i < 3; i++) {
            pilots_[i] = player();
            std::strcpy(pilots_[i].callsign, names[i]);
            pilots_[i].flags |= PLAYER_FLAG_IS_MULTI;
            net_player &np = net_players[i];
            np.flags = NPF_CONNECTED | (i == 0 ? NPF_NETWORKING | NPF_HOST | NPF_SERVER : 0);
            np.player_id = (short)(100 + i);
            // Each player gets a socket of its own, 5 for the host and 11 and 12 for the clients,
            // so reliable_on can tell who was sent what, including whether the host sent anything
            // to itself.
            np.reliable_socket = i == 0 ? 5 : 10 + i;
            np.addr = test_address(1 + i);
            np.pilot = &pilots_[i];
        }
        local_net_player = &net_players[0];
        // Distinctive values that the Accept test looks for again in the pilot's
        // multi_local_options: 0x11 in entry 0 and the update level 3 in entry 1.
        local_net_player->local_options.flags = 0x11;
        local_net_player->local_options.obj_update_level = 3;
        Player = &pilots_[0];
        netgame.server = netgame.host = &net_players[0];
        netgame.server_addr = test_address(1);
        // The options screen is opened by an event from this state, and the tests take a return to
        // it as proof that the screen closed.
        gameseq_set_state(GS_STATE_MULTI_HOST_SETUP, 1);
        // A chat box may be open from an earlier round, perhaps at another resolution, so it is
        // taken down before the new one is opened.
        chatbox_destroy();
        ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
        // Whatever the setup itself sent is dropped, so a test sees only the traffic it causes.
        transport_->clear();
    }

    // One pass of the state machine with this frame's input; the interface
    // sounds it started (of those the screen plays).
    std::vector<int> frame(const Input &in = wait(10))
    {
        // The commit sound, the refusal of a button already chosen, and the sound of an accepted
        // change. A sound counts as started when its handle differs after the pass, so one started
        // twice in a pass is listed once. Several in the same pass come out in this table's order,
        // not the order played.
        const int watch[] = {7, 10, 18};
        int before[3];
        for (int i = 0; i < 3; i++) {
            before[i] = Snds_iface_handle[watch[i]];
        }
        // Input must be queued before the pass that is to consume it. The handles were copied
        // above for the same reason: after the pass there would be nothing to compare with.
        ui_.queue(in);
        gameseq_process_events();
        std::vector<int> heard;
        for (int i = 0; i < 3; i++) {
            if (Snds_iface_handle[watch[i]] != before[i]) {
                heard.push_back(watch[i]);
            }
        }
        return heard;
    }
    std::vector<int> frames(const std::vector<Input> &ins)
    {
        std::vector<int> heard;
        for (const Input &in : ins) {
            const std::vector<int> s = frame(in);
            heard.insert(heard.end(), s.begin(), s.end());
        }
        return heard;
    }
    void open_screen()
    {
        // Posting the event changes nothing by itself. The next pass makes the state change, and a
        // second one lets the screen run once more before the test acts on it.
        gameseq_post_event(GS_EVENT_MULTI_HOST_OPTIONS);
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_OPTIONS);
        frame();
    }
    // A click as a hand makes it, and the hand moving on only after the
    // toolkit's 100 ms of showing the press.
    std::vector<int> click_at_point(int x, int y)
    {
        std::vector<Input> ins = click_frames(x, y);
        ins.push_back(at(x, y, 200));
        return frames(ins);
    }
    std::vector<int> click_button(int b) { return click_at_point(BUTTON_AT[b].x + 6, BUTTON_AT[b].y + 6); }
    std::vector<int> slide(const slider_place &s, int position)
    {
        // Aims at the middle of a position. Skill position 3 is clicked at x = 237 + 3 * 36 + 18 =
        // 363, well away from its neighbours at either side.
        return click_at_point(s.x + position * s.step + s.step / 2, s.y + 5);
    }
    // Clicks into a box, empties it and types the text.
    void type_into(int box, const std::string &text)
    {
        click_at_point(BOX_AT[box].x + 4, BOX_AT[box].y + 4);
        // Seven backspaces are one more than the longest box holds, the respawn box with six
        // characters. Extra ones on an empty box do no harm. The box still has the keyboard
        // afterwards, which matters to a test that presses Escape next.
        for (int i = 0; i < 7; i++) {
            frame(key_in(SDLK_BACKSPACE));
        }
        for (char c : text) {
            frame(key_in(key_of(c)));
        }
    }
    // Accept pressed; popups answered with Enter. The popups seen.
    std::vector<testutil::popup_seen> accept()
    {
        // The answers must be in place before the click, because a warning comes up while the
        // click's frames are still running. Two are supplied, enough for the single warning that a
        // refused Accept shows.
        testutil::PopupAnswers answers({SDLK_RETURN, SDLK_RETURN});
        click_button(ACCEPT);
        // Accept only asks for the state change; this further pass carries it out, so callers can
        // check the state straight away.
        frame();
        return answers.seen();
    }

    // The texts one frame draws.
    std::vector<drawn_text> drawn_texts()
    {
        // Clearing first limits the recording to a single frame. The recording stays in place
        // afterwards, and box_text depends on that.
        recording_renderer::clear();
        frame();
        return recording_renderer::texts();
    }
    // The bitmaps one frame draws, by name, in order.
    std::vector<std::string> drawn_bitmaps()
    {
        recording_renderer::clear();
        frame();
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            // A bitmap's first recorded argument is its handle. The background is therefore the
            // first name in the list, which the tests check, and a name can appear more than once.
            if (c.name == "gf_set_bitmap" && !c.args.empty()) {
                out.push_back(bitmap_name((int)c.args[0]));
            }
        }
        return out;
    }
    // Matches the exact position and takes the first text drawn there. The pointer leads into the
    // caller's vector and is good only as long as that vector is.
    static const drawn_text *text_at(const std::vector<drawn_text> &texts, int x, int y)
    {
        for (const drawn_text &t : texts) {
            if (t.x == x && t.y == y) {
                return &t;
            }
        }
        return nullptr;
    }
    // A box's text, drawn inside the box's own clip (set just before it).
    static std::string box_text(const std::vector<drawn_text> &texts, int x, int y)
    {
        // Reads the recording as it stands now, while t.call is an index into the recording the
        // texts came from. Call this before anything draws another frame, or the indices point at
        // the wrong calls.
        const std::vector<recorded_call> &calls = recording_renderer::calls();
        for (const drawn_text &t : texts) {
            // Walks back from the text to the nearest clip set before it, the one in force when it
            // was drawn. A box's clip starts one pixel up and left of its place, so the time box
            // at 36, 362 is known by a clip at 35, 361. The break keeps an older clip from
            // matching.
            for (size_t i = t.call; i-- > 0;) {
                if (calls[i].name == "gf_set_clip") {
                    if (calls[i].args.size() >= 2 && calls[i].args[0] == x - 1 && calls[i].args[1] == y - 1) {
                        return t.text;
                    }
                    break;
                }
            }
        }
        // An empty box and a box not drawn both end here, so an empty result does not prove that
        // the box was on screen.
        return "";
    }
    static std::string text_of(const std::vector<drawn_text> &texts, int x, int y)
    {
        const drawn_text *t = text_at(texts, x, y);
        // The marker keeps a missing text apart from one drawn empty, and shows up clearly in a
        // failed comparison.
        return t ? t->text : "<none>";
    }
    // Where the host pilot's file is written.
    static std::string pilot_path()
    {
        char buf[CF_MAX_PATH_LENGTH];
        // The file name follows the callsign that become_host gives entry 0. EXPECT is used
        // because an ASSERT cannot return from a function that has a value to give back.
        EXPECT_TRUE(cf_build_path(buf, sizeof(buf), CF_TYPE_MULTI_PLAYERS, "Host.plr"));
        return buf;
    }
    static bool has(const std::vector<std::string> &names, const std::string &name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // What went out reliably on a socket since the last clear, once the
    // send buffers were pushed out.
    Bytes reliable_on(int socket)
    {
        // Without the flush, messages still waiting in the send buffers would be missed, and a
        // check that nothing was sent could pass wrongly. The list is not cleared, so a second
        // call returns the same bytes again.
        multi_flush_send_buffers();
        Bytes all;
        for (const RecordingTransport::Sent &s : transport_->sent()) {
            if (s.reliable && s.socket == socket) {
                all.insert(all.end(), s.bytes.begin(), s.bytes.end());
            }
        }
        return all;
    }
    static bool contains(const Bytes &all, const Bytes &part)
    {
        return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
    }

    testutil::FakeNetClock clock_;
    std::unique_ptr<RecordingTransport> transport_;
    std::unique_ptr<NetRole> role_;
    // Owned by the fixture and pointed to by net_players and Player, so become_host resets the
    // entries in place instead of replacing them.
    player pilots_[3] = {};
    int saved_skill_ = 0;
    int saved_ship_tables_ = 0;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
};

// ---------------------------------------------------------------------------
// Entering.

TEST_F(MultiHostOptions, TheControlsShowTheNetgamesOptions)
{
    struct Case {
        const char *what;
        multi_server_options o;
        // Kept apart from the options because the box shows netgame.respawn. In the second case
        // options.respawn is still the default 2 while the box must show 7.
        int respawn;  // the netgame's respawn count
        int skill;
        const char *time_text, *respawn_text, *kills_text, *observers_text, *wait_text;
        const char *squad_frame, *end_frame, *voice_frame;
        bool host_modifies;
        const char *quality_frame, *duration_frame, *duration_text;
        const char *skill_frame;
    };
    multi_server_options defaults;
    multi_server_options custom;
    // Chosen so that nearly every control differs from the defaults. Flag 0x4 turns voice off and
    // 0x8 lets the host modify ships, on top of the default 0x3. The boxes show other units: 45 *
    // 60 seconds reads as 45 minutes and 5000 ms as 5 seconds.
    custom.squad_set = 0;
    custom.endgame_set = 1;
    custom.flags = 0x3 | 0x4 | 0x8;
    custom.max_observers = 4;
    custom.voice_qos = 3;
    custom.voice_token_wait = 5000;
    custom.voice_record_time = 500;
    custom.mission_time_limit = i2f(45 * 60);
    custom.kill_limit = 30;
    // In an art name the two digits after MH_ number the control and the last four its frame.
    // Frame 0002 is a button pressed, but on a slider the frame is the position: a voice_qos of 3
    // is position 2, hence MH_110002.
    const Case cases[] = {
        {"the defaults", defaults, 2, 1, "0", "2", "9999", "2", "2", "MH_020002", "MH_070002", "MH_090002", false,
         "MH_110009", "MH_120009", "5.0", "MH_080001"},
        {"chosen options", custom, 7, 4, "45", "7", "30", "4", "5", "MH_000002", "MH_050002", "MH_100002", true,
         "MH_110002", "MH_120000", "0.5", "MH_080004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_host();
        netgame.options = c.o;
        netgame.respawn = c.respawn;
        game_skill_level = c.skill;
        open_screen();

        // The box texts are checked before drawn_bitmaps is called, because that draws another
        // frame and replaces the recording box_text searches.
        const std::vector<drawn_text> texts = drawn_texts();
        EXPECT_EQ(box_text(texts, 36, 362), c.time_text);
        EXPECT_EQ(box_text(texts, 36, 394), c.respawn_text);
        EXPECT_EQ(box_text(texts, 36, 425), c.kills_text);
        EXPECT_EQ(box_text(texts, 36, 457), c.observers_text);
        EXPECT_EQ(box_text(texts, 467, 332), c.wait_text);
        EXPECT_EQ(text_of(texts, 467, 292), c.duration_text);
        const drawn_text *duration = text_at(texts, 467, 292);
        ASSERT_NE(duration, nullptr);
        EXPECT_EQ((std::vector<int>{duration->r, duration->g, duration->b}), (std::vector<int>{185, 185, 255}));
        // The mission's respawn maximum: none known without a selection.
        EXPECT_EQ(text_of(texts, 150, 378), "(-1)");

        const std::vector<std::string> bitmaps = drawn_bitmaps();
        ASSERT_FALSE(bitmaps.empty());
        EXPECT_EQ(bitmaps.front(), "MultiHost");
        for (const char *pressed : {c.squad_frame, c.end_frame, c.voice_frame, c.quality_frame, c.duration_frame,
                                    c.skill_frame}) {
            EXPECT_TRUE(has(bitmaps, pressed)) << pressed;
        }
        EXPECT_EQ(has(bitmaps, "MH_130002"), c.host_modifies);
        // One pressed button per group.
        EXPECT_EQ(std::count_if(bitmaps.begin(), bitmaps.end(),
                                [](const std::string &n) {
                                    // Characters 6 to 8 hold the end of the frame number. Names
                                    // starting MH_1 are left out because the voice quality slider
                                    // at position 2 is also MH_110002; voice off and the host's
                                    // toggle are then added by name. The skill slider at level 2
                                    // would be counted as well, so these cases avoid that level.
                                    return n.size() == 9 && n.compare(6, 3, "002") == 0 && n.compare(0, 4, "MH_1") != 0;
                                }) + (has(bitmaps, "MH_100002") ? 1 : 0) + (has(bitmaps, "MH_130002") ? 1 : 0),
                  c.host_modifies ? 4 : 3);
        // The headings and captions, the first rule by its label.
        EXPECT_NE(recording_renderer::find_text("Team / wing-leader"), nullptr);
        EXPECT_NE(recording_renderer::find_text("Voice Transmission"), nullptr);
        EXPECT_NE(recording_renderer::find_text("Host modifies ships"), nullptr);
    }
}

TEST_F(MultiHostOptions, TheSkillLevelsNameIsShownBelowItsSlider)
{
    const char *const names[] = {"Very Easy", "Easy", "Medium", "Hard", "Insane"};
    for (int level = 0; level < 5; level++) {
        SCOPED_TRACE(level);
        // The skill is set after become_host, which does not touch it, and before open_screen,
        // which places the slider from it.
        become_host();
        game_skill_level = level;
        open_screen();
        const std::vector<drawn_text> texts = drawn_texts();
        EXPECT_EQ(text_of(texts, 249, 435), names[level]);
        multi_host_options_close();
    }
}

TEST_F(MultiHostOptions, ACampaignGameShowsNoRespawnsAndNoMaximum)
{
    netgame.campaign_mode = 1;
    // Differs from the default options.respawn of 2, so a copy in either direction on Accept would
    // show up in one of the two checks at the end.
    netgame.respawn = 5;
    open_screen();
    const std::vector<drawn_text> texts = drawn_texts();
    EXPECT_EQ(box_text(texts, 36, 394), "NA");
    EXPECT_EQ(text_at(texts, 150, 378), nullptr);

    // The box takes no typing, and Accept leaves the respawns alone.
    type_into(BOX_RESPAWN, "9");
    EXPECT_EQ(box_text(drawn_texts(), 36, 394), "NA");
    EXPECT_TRUE(accept().empty());
    EXPECT_EQ(netgame.respawn, 5);
    EXPECT_EQ(netgame.options.respawn, 2u);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
}

TEST_F(MultiHostOptions, ValuesOutsideTheSlidersShowTheirNearestEnd)
{
    // The three lie beyond the ends of their sliders. A quality of 0 would be position -1 and
    // shows 0, 90000 ms shows the last position 9, and skill 9 shows position 4.
    netgame.options.voice_qos = 0;
    netgame.options.voice_record_time = 90000;
    game_skill_level = 9;
    open_screen();
    const std::vector<std::string> bitmaps = drawn_bitmaps();
    EXPECT_TRUE(has(bitmaps, "MH_110000"));
    EXPECT_TRUE(has(bitmaps, "MH_120009"));
    EXPECT_TRUE(has(bitmaps, "MH_080004"));
}

// ---------------------------------------------------------------------------
// Buttons and sliders.

TEST_F(MultiHostOptions, GroupButtonsChooseAndTheChosenOneIsRefused)
{
    open_screen();
    struct Step {
        int button;
        std::vector<int> sounds;
        const char *pressed;  // the group's pressed frame afterwards
    };
    // The steps share one visit, so each builds on the choices before it. Sound 10 marks a button
    // that was already the choice, and 18 one that changed something. By default the choices are
    // Any, Host and voice on.
    const Step steps[] = {
        {SQUAD_ANY, {10}, "MH_020002"},  // already the choice
        {SQUAD_HIGHEST, {18}, "MH_000002"},
        {SQUAD_LEADERS, {18}, "MH_010002"},
        {END_HOST, {10}, "MH_070002"},
        {END_ANY, {18}, "MH_060002"},
        {VOICE_ON, {10}, "MH_090002"},
        {VOICE_OFF, {18}, "MH_100002"},
        {HOST_MODIFIES, {18}, "MH_130002"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.button);
        EXPECT_EQ(click_button(s.button), s.sounds);
        EXPECT_TRUE(has(drawn_bitmaps(), s.pressed));
    }
    // The toggle flips back; nothing is stored before Accept.
    EXPECT_EQ(click_button(HOST_MODIFIES), (std::vector<int>{18}));
    EXPECT_FALSE(has(drawn_bitmaps(), "MH_130002"));
    // Still the defaults, although the screen shows other choices: the buttons change the screen's
    // own state until Accept copies it.
    EXPECT_EQ(netgame.options.squad_set, 2);
    EXPECT_EQ(netgame.options.endgame_set, 3);
    EXPECT_EQ(netgame.options.flags, 3);

    // Pressed a third time, since the second press had switched it off. Accept then stores flag
    // 0x8 along with 0x4 from voice off.
    click_button(HOST_MODIFIES);
    EXPECT_TRUE(accept().empty());
    EXPECT_EQ(netgame.options.squad_set, 1);
    EXPECT_EQ(netgame.options.endgame_set, 2);
    EXPECT_EQ(netgame.options.flags, 0x3 | 0x4 | 0x8);
}

TEST_F(MultiHostOptions, SlidersActAtOnce)
{
    // Starts away from the position the test slides to; a click on the current position is silent
    // and would not count as a change.
    game_skill_level = 1;
    open_screen();
    // Cleared after the screen opened, so the last check covers the slider moves alone.
    transport_->clear();

    EXPECT_EQ(slide(SKILL, 3), (std::vector<int>{18}));
    EXPECT_EQ(game_skill_level, 3);
    EXPECT_EQ(slide(VOICE_QUALITY, 4), (std::vector<int>{18}));
    EXPECT_EQ(netgame.options.voice_qos, 5);
    EXPECT_EQ(slide(MESSAGE_DURATION, 0), (std::vector<int>{18}));
    EXPECT_EQ(netgame.options.voice_record_time, 500);
    EXPECT_EQ(text_of(drawn_texts(), 467, 292), "0.5");
    EXPECT_TRUE(has(drawn_bitmaps(), "MH_080003"));
    // The same position again changes nothing and sounds nothing.
    EXPECT_TRUE(slide(SKILL, 3).empty());
    EXPECT_TRUE(slide(MESSAGE_DURATION, 0).empty());
    EXPECT_EQ(slide(MESSAGE_DURATION, 9), (std::vector<int>{18}));
    EXPECT_EQ(netgame.options.voice_record_time, 5000);
    EXPECT_EQ(text_of(drawn_texts(), 467, 292), "5.0");
    EXPECT_TRUE(reliable_on(11).empty()) << "the sliders send nothing";
}

TEST_F(MultiHostOptions, InATeamGameTheSkillStaysTwoSilently)
{
    // The two bits of type_flags that make a team game, tried in turn. Either is enough to hold
    // the skill.
    for (uint type : {0x2u, 0x4u}) {
        SCOPED_TRACE(type);
        become_host();
        netgame.type_flags = type;
        game_skill_level = 2;
        open_screen();
        EXPECT_TRUE(slide(SKILL, 4).empty());
        EXPECT_EQ(game_skill_level, 2);
        // The slider and the name below it follow the slider's own position, 4, while
        // game_skill_level stays 2. Accept has to store the game's value and not the slider's.
        EXPECT_TRUE(has(drawn_bitmaps(), "MH_080004")) << "the slider itself moves";
        EXPECT_EQ(text_of(drawn_texts(), 249, 435), "Insane");
        EXPECT_TRUE(accept().empty());
        EXPECT_EQ(game_skill_level, 2);
        EXPECT_EQ(netgame.options.skill_level, 2);
    }
}

TEST_F(MultiHostOptions, EscapeKeepsOnlyTheSliderChanges)
{
    game_skill_level = 1;
    // A copy from before the screen opens. The checks on what Escape dropped compare with it.
    const multi_server_options before = netgame.options;
    netgame.respawn = 2;
    open_screen();
    slide(SKILL, 4);
    slide(VOICE_QUALITY, 1);
    slide(MESSAGE_DURATION, 2);
    click_button(SQUAD_HOST);
    click_button(VOICE_OFF);
    click_button(HOST_MODIFIES);
    type_into(BOX_KILLS, "12");
    type_into(BOX_RESPAWN, "4");
    transport_->clear();

    // The first Escape leaves the box, the second the screen.
    frame(key_in(SDLK_ESCAPE));
    // The respawn box typed into last still has the keyboard, so this Escape only takes it away
    // from the box.
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_OPTIONS);
    frame(key_in(SDLK_ESCAPE));
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    // The background handle is -1 once the screen is closed, which shows that its art was let go
    // as well as the state changed.
    EXPECT_EQ(multi_host_options_background(), -1);

    EXPECT_EQ(game_skill_level, 4);
    EXPECT_EQ(netgame.options.voice_qos, 2);
    EXPECT_EQ(netgame.options.voice_record_time, 1500);
    EXPECT_EQ(netgame.options.squad_set, before.squad_set);
    EXPECT_EQ(netgame.options.flags, before.flags);
    EXPECT_EQ(netgame.options.kill_limit, before.kill_limit);
    EXPECT_EQ(netgame.respawn, 2);
    EXPECT_TRUE(reliable_on(11).empty());
    EXPECT_FALSE(std::filesystem::exists(pilot_path())) << "no pilot file written";

    // Every visit starts again from the netgame.
    click_button(SQUAD_HOST);
    // The click just before came while the screen was closed. Opening fills the controls from the
    // netgame again, so the rule is Any and the kills 9999, not the Host button or the 12 of the
    // earlier visit.
    open_screen();
    EXPECT_TRUE(has(drawn_bitmaps(), "MH_020002"));
    EXPECT_EQ(box_text(drawn_texts(), 36, 425), "9999");
}

// ---------------------------------------------------------------------------
// The boxes.

TEST_F(MultiHostOptions, BoxesTakeTheirCharactersUpToTheirLengths)
{
    open_screen();
    // One visit serves the whole table because type_into empties the box first. The lengths are
    // six for respawns, three for time, four for kills and one for observers and the voice wait,
    // and only the time box takes a minus. A refused character uses up no room: -42 in the voice
    // wait box leaves 4.
    struct Case {
        int box;
        const char *typed;
        const char *shown;
        int x, y;
    } cases[] = {
        {BOX_RESPAWN, "12345678", "123456", 36, 394},
        {BOX_RESPAWN, "a-1b", "1", 36, 394},
        {BOX_TIME, "-5", "-5", 36, 362},
        {BOX_TIME, "1234", "123", 36, 362},
        {BOX_TIME, "x9", "9", 36, 362},
        {BOX_KILLS, "123456", "1234", 36, 425},
        {BOX_KILLS, "-7", "7", 36, 425},
        {BOX_OBSERVERS, "34", "3", 36, 457},
        {BOX_VOICE_WAIT, "-42", "4", 467, 332},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        type_into(c.box, c.typed);
        EXPECT_EQ(box_text(drawn_texts(), c.x, c.y), c.shown);
    }
}

TEST_F(MultiHostOptions, TheTimeLimitIsInMinutesAndNoneBelowOne)
{
    struct Case {
        // Zero, negative and empty text all store -F1_0, which stands for no limit. From 1 upwards
        // the minutes become fixed-point seconds, so 90 is stored as i2f(5400).
        const char *typed;
        fix limit;
    } cases[] = {
        {"0", -F1_0}, {"-5", -F1_0}, {"", -F1_0}, {"1", i2f(60)}, {"90", i2f(90 * 60)}, {"500", i2f(500 * 60)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        become_host();
        // A ten-minute limit that no row expects, so a row cannot pass just because Accept left
        // the old value.
        netgame.options.mission_time_limit = i2f(600);
        open_screen();
        type_into(BOX_TIME, c.typed);
        EXPECT_TRUE(accept().empty());
        EXPECT_EQ(netgame.options.mission_time_limit, c.limit);
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    }
}

// ---------------------------------------------------------------------------
// Accepting.

TEST_F(MultiHostOptions, AcceptRefusesTheFirstLimitPassedWithItsWarning)
{
    // The limits are checked in the order time, observers, voice wait, and the first one passed
    // ends the check. Two rows break two limits at once to pin that order down. The last row sits
    // exactly on the three limits, which are still allowed.
    struct Case {
        const char *what;
        const char *time, *observers, *wait;
        const char *warning;  // null: accepted
    } cases[] = {
        {"time limit 501", "501", "2", "2", "Warning\nMission time limit is greater than max allowed (500)"},
        {"observers 5", "10", "5", "2", "Warning\nObserver count is greater than max allowed (4)"},
        {"voice wait 6", "10", "2", "6", "Warning\nvoice wait time is greater than max allowed (5)"},
        {"time before observers", "999", "9", "2", "Warning\nMission time limit is greater than max allowed (500)"},
        {"observers before the wait", "10", "7", "9", "Warning\nObserver count is greater than max allowed (4)"},
        {"all within", "500", "4", "5", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_host();
        const multi_server_options before = netgame.options;
        open_screen();
        type_into(BOX_TIME, c.time);
        type_into(BOX_OBSERVERS, c.observers);
        type_into(BOX_VOICE_WAIT, c.wait);
        type_into(BOX_KILLS, "9999");
        // A change within the rules, made so that the refused cases can show that nothing at all
        // is stored, not merely that the bad value is held back.
        click_button(SQUAD_HOST);
        transport_->clear();

        const std::vector<testutil::popup_seen> seen = accept();
        if (!c.warning) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
            EXPECT_EQ(netgame.options.max_observers, 4);
            EXPECT_EQ(netgame.options.voice_token_wait, 5000);
            EXPECT_EQ(netgame.options.kill_limit, 9999);
            continue;
        }
        // One warning even where two limits are passed.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text, c.warning);
        EXPECT_EQ(seen[0].choices, (std::vector<std::string>{"Ok"}));
        // Nothing stored or sent; the screen stays with the typed values.
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_OPTIONS);
        EXPECT_EQ(netgame.options.squad_set, before.squad_set);
        EXPECT_EQ(netgame.options.mission_time_limit, before.mission_time_limit);
        EXPECT_EQ(netgame.options.max_observers, before.max_observers);
        EXPECT_TRUE(reliable_on(11).empty());
        EXPECT_EQ(box_text(drawn_texts(), 36, 362), c.time);
    }
}

TEST_F(MultiHostOptions, TheRespawnCountIsHeldToTheSelectedMissionsMaximum)
{
    // The create game screen's mission list: a cooperative, a team and a
    // dogfight mission, with their respawn counts.
    Ship_tables_loaded = 1;
    // Besides 0x02, which the three share, each entry has one bit for its type: 0x08, 0x10 or
    // 0x20. The counts differ so that the maximum shown tells which mission was taken.
    struct Entry {
        const char *file;
        int flags;
        int respawn;
    } entries[] = {{"convoy.cv2", 0x0A, 3}, {"border.cv2", 0x12, 5}, {"melee.cv2", 0x22, 8}};

    struct Case {
        const char *what;
        int filter_button;  // -1: all shown
        // Counted after filtering. With filter button 2 only border.cv2 is shown, so entry 0 there
        // is the second of the list and its maximum is 5. Looking it up in the unfiltered list
        // would give 3.
        int select;         // among the shown entries
        int max;
    } cases[] = {
        {"the first", -1, 0, 3},
        {"the third", -1, 2, 8},
        {"the first team mission shown", 2, 0, 5},
        {"the first dogfight shown", 3, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        become_host();
        // A value that no case would store, so the check after the refusal can tell that Accept
        // wrote nothing.
        netgame.options.respawn = 99;
        // The previous round's list, filter and selection are cleared before the list is filled
        // again.
        multi_create_reset();
        for (int i = 0; i < 3; i++) {
            multi_create_info &e = Multi_create_mission_list[i];
            std::strcpy(e.filename, entries[i].file);
            std::strcpy(e.name, entries[i].file);
            e.flags = entries[i].flags;
            e.respawn = entries[i].respawn;
        }
        Multi_create_mission_count = 3;
        // The mode comes first, then the filter, then the selection, because the selection is an
        // index into what the filter leaves.
        multi_create_set_mode(MULTI_CREATE_MODE_MISSIONS);
        if (c.filter_button >= 0) {
            multi_create_button_pressed(c.filter_button);
        }
        multi_create_select(c.select);
        open_screen();
        EXPECT_EQ(text_of(drawn_texts(), 150, 378), "(" + std::to_string(c.max) + ")");

        // One above the maximum, the smallest count that must be refused; the maximum itself is
        // accepted further down.
        type_into(BOX_RESPAWN, std::to_string(c.max + 1));
        const std::vector<testutil::popup_seen> seen = accept();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text,
                  "Warning\nRespawn count in greater than mission specified max (" + std::to_string(c.max) + ")");
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_OPTIONS);
        EXPECT_EQ(netgame.options.respawn, 99u);

        // The respawn warning comes before the time limit's.
        type_into(BOX_TIME, "600");
        // The respawn box still holds one too many and the time is now over 500, so both limits
        // are passed and the order decides which warning appears.
        const std::vector<testutil::popup_seen> first = accept();
        ASSERT_EQ(first.size(), 1u);
        EXPECT_NE(first[0].text.find("Respawn count"), std::string::npos);

        type_into(BOX_TIME, "0");
        type_into(BOX_RESPAWN, std::to_string(c.max));
        EXPECT_TRUE(accept().empty());
        EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
        // Accept writes the count to two places, the options and the netgame itself, and both have
        // to agree.
        EXPECT_EQ(netgame.options.respawn, (uint)c.max);
        EXPECT_EQ(netgame.respawn, c.max);
    }
}

TEST_F(MultiHostOptions, AcceptStoresSavesAndSendsTheOptions)
{
    netgame.respawn = 2;
    netgame.flags = NETGAME_FLAG_TEMP_CLOSED;
    game_skill_level = 1;
    open_screen();
    click_button(SQUAD_HIGHEST);
    click_button(END_LEADERS);
    click_button(VOICE_OFF);
    click_button(HOST_MODIFIES);
    slide(VOICE_QUALITY, 6);
    slide(MESSAGE_DURATION, 3);
    slide(SKILL, 3);
    // No mission is selected here, so the maximum is -1 and does not limit the count. That lets
    // the box's full six digits through.
    type_into(BOX_RESPAWN, "123456");
    type_into(BOX_TIME, "30");
    type_into(BOX_KILLS, "25");
    type_into(BOX_OBSERVERS, "3");
    type_into(BOX_VOICE_WAIT, "4");
    transport_->clear();

    // Sound 7 alone is expected: no refusal and no change sound. The click takes place without
    // prepared popup answers, since no popup should appear.
    EXPECT_EQ(click_button(ACCEPT), (std::vector<int>{7}));
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);

    // Built from the defaults and then given each field the clicks and typing should produce.
    // Slider position 6 becomes quality 7, position 3 becomes 2000 ms, and the typed 4 seconds
    // become 4000 ms.
    multi_server_options want;
    want.squad_set = 0;
    want.endgame_set = 1;
    want.flags = 0x3 | 0x4 | 0x8;
    want.respawn = 123456;
    want.max_observers = 3;
    want.skill_level = 3;
    want.voice_qos = 7;
    want.voice_token_wait = 4000;
    want.voice_record_time = 2000;
    want.mission_time_limit = i2f(30 * 60);
    want.kill_limit = 25;
    // Compared as packet bytes, which covers the record's fields in one go and leaves aside any
    // padding the structure itself may have.
    EXPECT_EQ(options_packet(netgame.options), options_packet(want));
    EXPECT_EQ(netgame.respawn, 123456);
    EXPECT_EQ(game_skill_level, 3);
    EXPECT_EQ(netgame.flags, (uint)NETGAME_FLAG_TEMP_CLOSED) << "the game stays closed";
    EXPECT_EQ(Multi_voice.quality, 7);
    EXPECT_EQ(Multi_voice.record_time_ms, 2000);

    // Every client has the options, and nothing else.
    for (int socket : {11, 12}) {
        SCOPED_TRACE(socket);
        const Bytes sent = reliable_on(socket);
        const Bytes packet = options_packet(want);
        ASSERT_GE(sent.size(), packet.size());
        // More than one options packet may have gone out on the way. The final one must carry the
        // full result, and the loop below steps through in 34-byte strides to see that nothing but
        // options packets was sent.
        EXPECT_EQ(Bytes(sent.end() - (long)packet.size(), sent.end()), packet) << "the last one sent";
        for (size_t at = 0; at + 2 <= sent.size(); at += packet.size()) {
            EXPECT_EQ(sent[at], 0x28);
            EXPECT_EQ(sent[at + 1], 0x00);
        }
    }
    EXPECT_TRUE(reliable_on(5).empty()) << "nothing to itself";

    // The pilot record and its file keep them for the next game hosted.
    EXPECT_EQ(options_packet(Player->multi_host_options), options_packet(want));
    EXPECT_EQ(Player->multi_local_options[0], 0x11);
    EXPECT_EQ(Player->multi_local_options[1], 3);
    player read_back;
    // Read into a separate record, so these checks prove what is in the file and not what is still
    // in memory.
    ASSERT_EQ(pilot_file_read("Host", 0, &read_back), 0);
    EXPECT_EQ(options_packet(read_back.multi_host_options), options_packet(want));
    EXPECT_EQ(read_back.multi_local_options[0], 0x11);
    EXPECT_EQ(read_back.multi_local_options[1], 3);
    EXPECT_EQ(game_skill_level, 3);
}

TEST_F(MultiHostOptions, AFailedPilotSaveAsksAndIgnoringItStillSendsTheOptions)
{
    // A folder where the pilot file goes: the write fails.
    std::filesystem::create_directories(pilot_path());
    open_screen();
    click_button(SQUAD_HOST);
    transport_->clear();

    // Enter takes the first choice, Retry, which fails again because the folder is still there.
    // The second popup is then answered with i for Ignore.
    testutil::PopupAnswers answers({SDLK_RETURN, SDLK_i});
    click_button(ACCEPT);
    frame();
    ASSERT_EQ(answers.count(), 2) << "asked again after Retry";
    for (const testutil::popup_seen &seen : answers.seen()) {
        EXPECT_EQ(seen.choices, (std::vector<std::string>{"Retry", "Ignore", "Quit Game"}));
        EXPECT_NE(seen.text.find("Failed to save pilot file"), std::string::npos);
    }
    // The pilot record in memory is updated even though its file could not be written, and the
    // options still go to the clients.
    EXPECT_EQ(Player->multi_host_options.squad_set, 3) << "the record keeps them";
    EXPECT_TRUE(contains(reliable_on(11), options_packet(netgame.options)));
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
}

TEST_F(MultiHostOptions, CtrlEnterAcceptsLikeTheExitButton)
{
    open_screen();
    click_button(SQUAD_HOST);
    transport_->clear();
    // Ctrl goes down in one pass, Enter is pressed in the next and Ctrl comes up in a third, so
    // the key is held while Enter arrives.
    Input ctrl_down;
    ctrl_down.press_key = SDLK_LCTRL;
    Input ctrl_up;
    ctrl_up.release_key = SDLK_LCTRL;
    EXPECT_EQ(frames({ctrl_down, key_in(SDLK_RETURN), ctrl_up}), (std::vector<int>{7}));
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_MULTI_HOST_SETUP);
    EXPECT_EQ(netgame.options.squad_set, 3);
    // Whole packets of 34 bytes and nothing left over, without fixing how many were sent.
    EXPECT_EQ(reliable_on(11).size() % 34, 0u);
    EXPECT_TRUE(contains(reliable_on(11), options_packet(netgame.options)));
}

TEST_F(MultiHostOptions, TheHostOfAStandaloneServerSendsItsOptionsToTheServer)
{
    // This machine a client (entry 0) whose server (entry 1) is standalone.
    net_players[0].flags = NPF_CONNECTED | NPF_NETWORKING | NPF_HOST;
    // Splits the two roles that become_host gave to one player: entry 0 keeps the host flag and
    // entry 1 has the server flag.
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER;
    netgame.server = &net_players[1];
    // Emptied first so that the server role is gone before the client role is constructed.
    role_.reset();
    role_.reset(new NetRole(NetRole::CLIENT));
    local_net_player = &net_players[0];
    open_screen();
    click_button(END_ANY);
    transport_->clear();
    EXPECT_TRUE(accept().empty());
    // A client reaches the server over its own reliable socket, the 5 of entry 0, so the options
    // appear there and not on the sockets of the other entries.
    const Bytes sent = reliable_on(5);
    ASSERT_EQ(sent.size(), 34u);
    EXPECT_EQ(sent[0], 0x28);
    // Byte 3 follows the type, the sub-code and squad_set, which makes it endgame_set.
    EXPECT_EQ(sent[3], 2) << "the end-mission rule chosen";
    // Passing the options on to the other clients is left to the server, so Beta's socket stays
    // quiet.
    EXPECT_TRUE(reliable_on(12).empty());
}

// ---------------------------------------------------------------------------
// The keyboard between the boxes and the chat line.

TEST_F(MultiHostOptions, TheKeyboardGoesToOneBoxOrTheChatLine)
{
    open_screen();
    EXPECT_TRUE(chatbox_has_focus()) << "the chat line keeps it on entry";

    // A click on a box takes it from the chat line.
    frames(click_frames(BOX_AT[BOX_KILLS].x + 4, BOX_AT[BOX_KILLS].y + 4));
    EXPECT_FALSE(chatbox_has_focus());
    // Four backspaces clear the default 9999 before the new digits are typed.
    for (int i = 0; i < 4; i++) {
        frame(key_in(SDLK_BACKSPACE));
    }
    frame(key_in(SDLK_4));
    frame(key_in(SDLK_2));
    EXPECT_EQ(box_text(drawn_texts(), 36, 425), "42");

    // Enter gives it back, with the commit sound.
    EXPECT_EQ(frame(key_in(SDLK_RETURN)), (std::vector<int>{7}));
    EXPECT_TRUE(chatbox_has_focus());
    // Typed after Enter released the box, so the 7 must go to the chat line; the kills box has to
    // keep its 42.
    frame(key_in(SDLK_7));
    frame();
    EXPECT_TRUE(chatbox_has_focus()) << "it stays with the chat line";
    EXPECT_EQ(box_text(drawn_texts(), 36, 425), "42") << "the box takes no more";

    // The Voice Wait box too, and a click on the chat line takes it back.
    frames(click_frames(BOX_AT[BOX_VOICE_WAIT].x + 4, BOX_AT[BOX_VOICE_WAIT].y + 4));
    frame();
    EXPECT_FALSE(chatbox_has_focus());
    // One backspace is enough, as the box holds the single digit 2.
    frame(key_in(SDLK_BACKSPACE));
    frame(key_in(SDLK_3));
    EXPECT_EQ(box_text(drawn_texts(), 467, 332), "3");
    // A point inside the chat box, away from the options controls. Clicking it must return the
    // keyboard there, so the 1 typed next leaves the voice wait at 3.
    frames(click_frames(300, 60));
    frame();
    EXPECT_TRUE(chatbox_has_focus());
    frame(key_in(SDLK_1));
    EXPECT_EQ(box_text(drawn_texts(), 467, 332), "3");
}

// ---------------------------------------------------------------------------
// Both resolutions.

TEST_F(MultiHostOptions, TheScreenSitsAtBothResolutions)
{
    struct Case {
        int res, w, h;
        const char *background;
        const char *pressed_squad;
        int duration_x, duration_y, kills_x, kills_y, skill_x, skill_y;
    } cases[] = {
        {GR_640, 640, 480, "MultiHost", "MH_020002", 467, 292, 36, 425, 249, 435},
        {GR_1024, 1024, 768, "2_MultiHost", "2_MH_020002", 750, 467, 58, 684, 403, 699},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.background);
        // The screen is set up anew for each size, and the recorder is installed again after it so
        // that the new setup's drawing is recorded. become_host follows, which reopens the chat
        // box at this size.
        gr_init_screen(c.res, GR_STUB, c.w, c.h);
        recording_renderer::install();
        become_host();
        game_skill_level = 2;
        open_screen();
        EXPECT_EQ(multi_host_options_background() >= 0, true);
        EXPECT_EQ(bitmap_name(multi_host_options_background()), c.background);
        const std::vector<std::string> bitmaps = drawn_bitmaps();
        ASSERT_FALSE(bitmaps.empty());
        EXPECT_EQ(bitmaps.front(), c.background);
        EXPECT_TRUE(has(bitmaps, c.pressed_squad));
        // Taken from the frame drawn_bitmaps has just drawn, so texts and calls belong together
        // for box_text.
        const std::vector<drawn_text> texts = recording_renderer::texts();
        EXPECT_EQ(text_of(texts, c.duration_x, c.duration_y), "5.0");
        EXPECT_EQ(box_text(texts, c.kills_x, c.kills_y), "9999");
        EXPECT_EQ(text_of(texts, c.skill_x, c.skill_y), "Medium");
        // Closed before the next round changes the resolution, so the next opening loads the art
        // for that size.
        multi_host_options_close();
    }
}

}  // namespace
