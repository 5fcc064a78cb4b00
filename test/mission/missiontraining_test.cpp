// Training missions: the directives list as frame sequences under a
// controllable ticker (the 3000 ms delay, key lines, the "Training failed"
// filter, the window shifting with keep and old lines), its drawing through
// the recording renderer (colours, the gauge's art of the build, the team
// filter), the instructor's message queue with its variables, start timing,
// the history entry, markup, the tinted box, voices played by the sound and
// stream layers on OpenAL's null output, the token expansion as a table with
// the unbound-control question answered in the popup, killing and failing.
#include "sexp/sexp_training_fixture.h"

#include "controlconfig/controlsconfig.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/alphacolors.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "mission/missiontraining_internal.h"
#include "parse/parse_test_util.h"
#include "parse/textutil.h"
#include "parse/textutil_internal.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "network/multi.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/pending_events.h"
#include "support/popup_answers.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"
#include "support/test_paths.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testutil::pending_events;

using sexpstatus::secs;
using sexptraining::START_TICKER;

// Six pixels a character, so that wrapping does not hang on a font.
void measure_six(int *w, int *h, const char *text, int len)
{
    int n = 0;
    while (text && text[n] && n < len) {
        n++;
    }
    if (w) {
        *w = 6 * n;
    }
    if (h) {
        *h = 10;
    }
}


class MissionTrainingTest : public sexptraining::TrainingWorldTest {
protected:
    void SetUp() override
    {
        // Voice files of both sizes, there before the file system starts.
        // Voices of both sizes (sox tones, there before the file system
        // starts): one second is a sound, three seconds are streamed. A voice
        // named "none..." is never opened.
        for (const auto &voice : {std::make_pair("short.wav", "1"), std::make_pair("long.wav", "3")}) {
            const std::string path = world.tree().file(std::string("data/voice/training/") + voice.first);
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            testutil::ChildResult r = testutil::run_program(
                "/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "-e", "signed-integer", path, "synth",
                                 voice.second, "sine", "440"});
            ASSERT_EQ(r.exit_status, 0) << r.err;
        }
        world.tree().write("data/voice/training/none_long.wav",
                           std::string((size_t)TRAINING_VOICE_STREAM_BYTES + 10, 'v'));
        // The unbound-control question is a popup.
        testutil::copy_popup_art(world.tree().game());
        // The directive gauge's art of the build.
        for (const char *anim : {"directives1", "directives2", "directives3"}) {
            std::ifstream in(std::string(TEST_BINARY_DIR) + "/data/hud/" + anim + ".ani", std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            world.tree().write(std::string("data/hud/") + anim + ".ani", bytes.str());
        }
        sexptraining::TrainingWorldTest::SetUp();
        saved_events.save(&Mission_events);
        saved_num_events = Num_mission_events;
        saved_num_messages = Num_messages;
        saved_num_waves = Num_message_waves;
        saved_game_type = Mission_info.game_type;
        Num_mission_events = 0;
        alpha_colors_init();
        recording_renderer::install();
        split_text_set_measure(measure_six);
        saved_font = Current_font;
        test_font.h = 10;
        Current_font = &test_font;
        recording_renderer::clear();
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        audio_stream_init();
        ASSERT_EQ(audio_stream_is_initialized(), 1);
        // Loaded once a run: this world's art is read afresh.
        Directive_anims_loaded = 0;
        mission_training_init();
    }
    void TearDown() override
    {
        training_messages_kill();
        audio_stream_shutdown();
        snd_close();
        Loaded_sounds.clear();
        split_text_set_measure(nullptr);
        Current_font = saved_font;
        for (int i = 0; i < Num_mission_events; i++) {
            mem_free(Mission_events[i].objective_text);
            if (Mission_events[i].objective_key_text) {
                mem_free(Mission_events[i].objective_key_text);
            }
        }
        saved_events.restore();
        Num_mission_events = saved_num_events;
        Num_messages = saved_num_messages;
        Num_message_waves = saved_num_waves;
        Mission_info.game_type = saved_game_type;
        // Tests unbind controls; a training mission flown later would stop
        // at the unbound-control popup.
        control_bindings_reset_defaults();
        sexptraining::TrainingWorldTest::TearDown();
    }

public:
    // A current event with a directive, current since the ticker.
    int add_event(const char *name, const char *text, const char *key_text = nullptr, int since = START_TICKER)
    {
        const int i = Num_mission_events++;
        mission_event &e = Mission_events[i];
        std::memset(&e, 0, sizeof(e));
        std::strcpy(e.name, name);
        e.formula = 0;
        e.repeat_count = 1;
        e.team = -1;
        e.flags = EVENT_FLAG_CURRENT;
        e.objective_text = mem_strdup(text);
        e.objective_key_text = key_text ? mem_strdup(key_text) : nullptr;
        e.current_since = since;
        return i;
    }
    static void satisfy(int i, double at)
    {
        Mission_events[i].result = 1;
        Mission_events[i].satisfied_time = secs(at);
    }
    static void fail(int i, double at)
    {
        Mission_events[i].formula = -1;
        Mission_events[i].result = 0;
        Mission_events[i].satisfied_time = secs(at);
    }
    static std::vector<int> frame_at(int ticker, double seconds = 0)
    {
        timestamp_set_ticker(ticker);
        mission_time = secs(seconds);
        mission_training_frame();
        return std::vector<int>(Training_obj_lines, Training_obj_lines + Training_obj_num_lines);
    }
    static void add_message(const char *name, const char *text)
    {
        parsetest::start_parse(std::string("$Name: ") + name + "\n$Message: " + text + "\n");
        message_parse();
    }
    static int message_index(const char *name)
    {
        for (int i = 0; i < Num_messages; i++) {
            if (!strcmp(Messages[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    static void render_at(int ticker)
    {
        timestamp_set_ticker(ticker);
        recording_renderer::clear();
        mission_training_render();
    }
    static std::string expand(const char *text, int size = TRAINING_MESSAGE_LENGTH)
    {
        std::vector<char> out(size, '\x7f');
        training_message_expand(out.data(), size, text);
        return out.data();
    }
    // The voice file as the message's wave.
    static int give_voice(int message, const char *filename)
    {
        const int w = Num_message_waves++;
        std::memset(&Message_waves[w], 0, sizeof(Message_waves[w]));
        std::strcpy(Message_waves[w].name, filename);
        Message_waves[w].num = -1;
        Messages[message].wave_info = w;
        return w;
    }

    sexpquery::saved_bytes<mission_event[MAX_MISSION_EVENTS]> saved_events;
    int saved_num_events = 0;
    int saved_num_messages = 0;
    int saved_num_waves = 0;
    int saved_game_type = 0;
    font test_font = {};
    font *saved_font = nullptr;
};

// ---------------------------------------------------------------- directives

TEST_F(MissionTrainingTest, CurrentDirectiveShowsAfterThreeSecondsWithItsKeyLine)
{
    const int e = add_event("Target", "Target the drone", "Press $Target Next Ship$", 0);
    // The first status report stamps when it became current.
    EXPECT_TRUE(frame_at(START_TICKER).empty());
    EXPECT_EQ(Mission_events[e].current_since, START_TICKER);
    EXPECT_TRUE(frame_at(START_TICKER + 3000).empty());
    EXPECT_EQ(frame_at(START_TICKER + 3001), (std::vector<int>{e, e | TRAINING_LINE_KEY}));

    // Satisfied: the key line goes, the directive stays.
    satisfy(e, 10);
    EXPECT_EQ(frame_at(START_TICKER + 4000, 11), (std::vector<int>{e}));

    // Inactive events and events without a directive text are never listed.
    const int quiet = add_event("Quiet", "");
    Mission_events[quiet].flags = 0;
    const int untitled = add_event("Untitled", "");
    (void)untitled;
    EXPECT_EQ(frame_at(START_TICKER + 9000, 11), (std::vector<int>{e}));
}

TEST_F(MissionTrainingTest, AfterFailureOnlyTrainingFailedDirectivesAreListed)
{
    const int fly = add_event("Fly", "Fly to the buoy");
    const int failed = add_event("training failed: shot", "Do not shoot the instructor");
    EXPECT_EQ(frame_at(START_TICKER + 5000), (std::vector<int>{fly, failed}));
    training_fail();
    EXPECT_EQ(frame_at(START_TICKER + 5000), (std::vector<int>{failed}));
    // The next level start forgets the failure.
    mission_training_init();
    EXPECT_EQ(Training_failed, 0);
    EXPECT_EQ(frame_at(START_TICKER + 5000), (std::vector<int>{fly, failed}));
}

TEST_F(MissionTrainingTest, ListIsOrderedByWhenEachBecameCurrent)
{
    const int late = add_event("Late", "Second", nullptr, START_TICKER + 200);
    const int early = add_event("Early", "First", "Press $Target Next Ship$", START_TICKER + 100);
    EXPECT_EQ(frame_at(START_TICKER + 5000), (std::vector<int>{early, early | TRAINING_LINE_KEY, late}));
}

TEST_F(MissionTrainingTest, HiddenCurrentLinesMoveIntoTheWindow)
{
    // Seven current lines, oldest first: the two hidden ones enter the
    // window at its top and the bottom two drop out.
    std::vector<int> e;
    for (int i = 0; i < 7; i++) {
        e.push_back(add_event(("E" + std::to_string(i)).c_str(), "Do it", nullptr, START_TICKER + i));
    }
    const std::vector<int> lines = frame_at(START_TICKER + 5000, 100);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(std::vector<int>(lines.begin() + 2, lines.end()), (std::vector<int>{e[0], e[1], e[2], e[3], e[4]}));
}

TEST_F(MissionTrainingTest, OldLinesGiveWayAndFailedLinesStay)
{
    std::vector<int> e;
    for (int i = 0; i < 7; i++) {
        e.push_back(add_event(("E" + std::to_string(i)).c_str(), "Do it", nullptr, START_TICKER + i));
    }
    // The shown five were satisfied long ago; the hidden two are current.
    for (int i = 2; i < 7; i++) {
        satisfy(e[i], 10);
    }
    std::vector<int> lines = frame_at(START_TICKER + 5000, 100);
    ASSERT_EQ(lines.size(), 7u);
    // Both current lines are shown, in order, in place of old ones.
    EXPECT_EQ(std::vector<int>(lines.begin() + 2, lines.end()), (std::vector<int>{e[0], e[1], e[4], e[5], e[6]}));

    // A satisfied line younger than 5 s is kept where it is.
    satisfy(e[0], 97);
    satisfy(e[1], 90);
    lines = frame_at(START_TICKER + 5000, 100);
    EXPECT_EQ(std::vector<int>(lines.begin() + 2, lines.end()), (std::vector<int>{e[0], e[3], e[4], e[5], e[6]}));

    // A failed line in the window stays whatever its age; a hidden current
    // line pushes the bottom line out instead.
    satisfy(e[0], 10);
    satisfy(e[1], 10);
    Mission_events[e[0]].result = 0;  // current again
    fail(e[2], 10);
    lines = frame_at(START_TICKER + 5000, 100);
    EXPECT_EQ(std::vector<int>(lines.begin() + 2, lines.end()), (std::vector<int>{e[0], e[2], e[3], e[4], e[5]}));
}

TEST_F(MissionTrainingTest, FullListDropsItsFirstLine)
{
    for (int i = 0; i < MAX_TRAINING_OBJ_LINES + 3; i++) {
        add_event(("E" + std::to_string(i)).c_str(), "Do it", nullptr, START_TICKER + i);
        satisfy(i, 10);
    }
    const std::vector<int> lines = frame_at(START_TICKER + 5000, 100);
    ASSERT_EQ(lines.size(), (size_t)MAX_TRAINING_OBJ_LINES);
    EXPECT_EQ(lines.front(), 3);
    EXPECT_EQ(lines.back(), MAX_TRAINING_OBJ_LINES + 2);
}

// A training mission starts without the pilot's speed matching, squad menu,
// automatic targeting and matching and linked weapons (flags 0x1, 0x2, 0x4,
// 0x8, 0x200, 0x400); other missions keep them, and other flags stay.
TEST_F(MissionTrainingTest, ATrainingMissionStartsWithoutThePilotsAids)
{
    ASSERT_NE(Player, nullptr);
    const int saved_flags = Player->flags;
    const uint all = 0xffffu;
    struct flag_case {
        bool training;
        uint expected;
    };
    const flag_case cases[] = {{false, all}, {true, all & ~0x60fu}};
    for (const flag_case &c : cases) {
        Mission_info.game_type = c.training ? MISSION_TYPE_TRAINING : MISSION_TYPE_SINGLE;
        Player->flags = (int)all;
        mission_training_init();
        EXPECT_EQ((uint)Player->flags, c.expected) << c.training;
    }
    Player->flags = saved_flags;
}

// ---------------------------------------------------------------- drawing

const drawn_text *find_drawn(const std::string &text)
{
    return recording_renderer::find_text(text);
}

TEST_F(MissionTrainingTest, DirectivesAreDrawnInTheirStateColours)
{
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    const int current = add_event("Current", "Fly on", "Use $Target Next Ship$");
    const int done = add_event("Done", "Shoot the drone");
    const int failed = add_event("Failed", "Keep the drone");
    Mission_events[done].count = 3;
    satisfy(done, 10);
    fail(failed, 10);
    (void)current;
    frame_at(START_TICKER + 5000, 11);
    ASSERT_EQ(Training_obj_num_lines, 4);

    // 0.1 s after it was satisfied the done line is light blue, 0.3 s after
    // white, 2.0 s after light blue for good.
    struct blink_case {
        double seconds;
        int r, g, b;
    };
    const blink_case blinks[] = {
        {10.1, 185, 185, 255}, {10.3, 255, 255, 255}, {10.5, 185, 185, 255}, {11.7, 185, 185, 255}, {11.9, 255, 255, 255},
        {12.0, 185, 185, 255}, {15.0, 185, 185, 255},
    };
    for (const blink_case &b : blinks) {
        SCOPED_TRACE(b.seconds);
        mission_time = secs(b.seconds);
        render_at(START_TICKER + 5000);
        const drawn_text *d = find_drawn("Shoot the drone [3]");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->r, b.r);
        EXPECT_EQ(d->g, b.g);
        EXPECT_EQ(d->b, b.b);
    }
    ASSERT_NE(find_drawn("directives"), nullptr);
    const drawn_text *cur = find_drawn("Fly on");
    const drawn_text *key = find_drawn("Use T");
    const drawn_text *red = find_drawn("Keep the drone");
    ASSERT_NE(cur, nullptr);
    ASSERT_NE(key, nullptr);
    ASSERT_NE(red, nullptr);
    EXPECT_EQ((std::vector<int>{cur->r, cur->g, cur->b}), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ((std::vector<int>{key->r, key->g, key->b}), (std::vector<int>{50, 190, 50}));
    EXPECT_EQ((std::vector<int>{red->r, red->g, red->b}), (std::vector<int>{200, 0, 0}));
}

TEST_F(MissionTrainingTest, LongDirectiveWrapsOnceAt167Pixels)
{
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    // 6 pixels a character: 27 characters fit in 167 pixels.
    add_event("Long", "Fly through every buoy of the path in order please");
    frame_at(START_TICKER + 5000);
    render_at(START_TICKER + 5000);
    const drawn_text *first = find_drawn("Fly through every buoy of");
    const drawn_text *rest = find_drawn("the path in order please");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->x - first->x, 12);
    EXPECT_GT(rest->y, first->y);
}

// The gauge's bitmaps as drawn: (x, y) of every alpha bitmap, in order.
std::vector<std::pair<int, int>> gauge_bitmaps()
{
    std::vector<std::pair<int, int>> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_alpha_bitmap" && c.args.size() >= 2) {
            out.push_back({(int)c.args[0], (int)c.args[1]});
        }
    }
    return out;
}

TEST_F(MissionTrainingTest, GaugeArtFramesEveryRowAndAWrappedLineTakesTwo)
{
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    add_event("Short", "Fly on");
    add_event("Long", "Fly through every buoy of the path in order please");
    frame_at(START_TICKER + 5000);
    ASSERT_EQ(Training_obj_num_lines, 2);
    recording_renderer::clear();
    render_at(START_TICKER + 5000);
    // The top with its title bar, one 9-pixel row for the short line and
    // two for the wrapped one; the three lines of this 10-pixel font end on
    // row 223, below those rows, so a fourth row follows before the bottom.
    const std::vector<std::pair<int, int>> expected = {{5, 178}, {5, 190}, {5, 199}, {5, 208}, {5, 217}, {5, 226}};
    EXPECT_EQ(gauge_bitmaps(), expected);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 6);

    // Without lines nothing of the gauge is drawn.
    training_messages_kill();
    recording_renderer::clear();
    render_at(START_TICKER + 6000);
    EXPECT_TRUE(gauge_bitmaps().empty());
}

TEST_F(MissionTrainingTest, TeamGamesHideTheOtherTeamsDirectives)
{
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    const int ours = add_event("Ours", "Guard the depot");
    const int theirs = add_event("Theirs", "Raid the depot", "Use $Target Next Ship$");
    add_event("Everyone", "Stay in the area");
    Mission_events[ours].team = 0;
    Mission_events[theirs].team = 1;
    frame_at(START_TICKER + 5000);
    ASSERT_EQ(Training_obj_num_lines, 4);

    const int saved_mode = game_mode;
    const netgame_info netgame_before = netgame;
    net_player *const saved_local = local_net_player;
    const net_player saved_player = net_players[0];
    local_net_player = &net_players[0];
    net_players[0].team = 0;
    struct team_case {
        int mode, type_flags;
        bool theirs_shown;
    };
    const team_case cases[] = {
        {GM_NORMAL, NG_TYPE_TEAM, true},
        {GM_MULTIPLAYER, 0, true},
        {GM_MULTIPLAYER, 0x2, false},
        {GM_MULTIPLAYER, 0x4, false},
        {GM_MULTIPLAYER, NG_TYPE_DOGFIGHT, true},
    };
    for (const team_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.type_flags);
        game_mode = c.mode;
        netgame.type_flags = c.type_flags;
        render_at(START_TICKER + 5000);
        EXPECT_NE(find_drawn("Guard the depot"), nullptr);
        EXPECT_NE(find_drawn("Stay in the area"), nullptr);
        EXPECT_EQ(find_drawn("Raid the depot") != nullptr, c.theirs_shown);
        // The key line of a current directive stays, whoever it is for.
        EXPECT_NE(find_drawn("Use T"), nullptr);
    }
    game_mode = saved_mode;
    netgame = netgame_before;
    net_players[0] = saved_player;
    local_net_player = saved_local;
}

// ---------------------------------------------------------------- messages

TEST_F(MissionTrainingTest, QueueKeepsFortyAndNamesNone)
{
    for (int i = 0; i < MAX_TRAINING_MESSAGE_QUEUE + 5; i++) {
        training_message_queue_add("hello", timestamp(1000), -1);
    }
    EXPECT_EQ(Training_message_queue_count, MAX_TRAINING_MESSAGE_QUEUE);
    EXPECT_EQ(Training_message_queue[0].message, message_index("Hello"));
    training_messages_kill();
    training_message_queue_add("No Such Message", 1, -1);
    EXPECT_EQ(Training_message_queue_count, 0);
    training_message_queue_add("NONE", 1, -1);
    ASSERT_EQ(Training_message_queue_count, 1);
    EXPECT_EQ(Training_message_queue[0].message, -1);
    EXPECT_EQ(Training_message_queue[0].special_text, nullptr);
}

TEST_F(MissionTrainingTest, MessagesStartWhenDueAndStayByTheirLength)
{
    add_message("Twenty", "abcdefghijklmnopqrst");
    const int T = START_TICKER;
    timestamp_set_ticker(T);
    training_message_queue_add("Twenty", timestamp(500), -1);
    render_at(T + 499);
    EXPECT_EQ(Training_message_queue_count, 1);
    EXPECT_EQ(Training_message_visible, 0);
    render_at(T + 500);
    EXPECT_EQ(Training_message_queue_count, 0);
    EXPECT_STREQ(Training_buf, "abcdefghijklmnopqrst");
    // 1000 ms plus 150 ms a character.
    EXPECT_EQ(Training_message_end, T + 500 + 4000);
    EXPECT_EQ(Training_message_visible, 1);
    ASSERT_NE(find_drawn("abcdefghijklmnopqrst"), nullptr);
    render_at(T + 4499);
    EXPECT_EQ(Training_message_visible, 1);
    render_at(T + 4500);
    EXPECT_EQ(Training_message_visible, 0);
    EXPECT_TRUE(recording_renderer::texts().empty());

    // A given length in seconds.
    training_message_queue_add("Hello", timestamp(0), 5);
    render_at(T + 5000);
    EXPECT_STREQ(Training_buf, "Hello.");
    EXPECT_EQ(Training_message_end, T + 5000 + 5000);

    // "none" clears the box at once.
    training_message_queue_add("none", timestamp(0), -1);
    render_at(T + 5100);
    EXPECT_EQ(Training_message_lines, 0);
    EXPECT_EQ(Training_message_visible, 0);
}

TEST_F(MissionTrainingTest, MessagesWaitWhileTheInstructorDiesOrTrainingFailed)
{
    std::strcpy(ship_at(alpha2).ship_name, "Instructor");
    ship_at(alpha2).flags |= SHIP_DYING;
    training_message_queue_add("Hello", timestamp(0), -1);
    render_at(START_TICKER + 10);
    EXPECT_EQ(Training_message_queue_count, 1);
    ship_at(alpha2).flags &= ~SHIP_DYING;
    ship_at(alpha2).flags |= SHIP_DEPART_WARP;
    render_at(START_TICKER + 20);
    EXPECT_EQ(Training_message_queue_count, 1);
    ship_at(alpha2).flags &= ~SHIP_DEPART_WARP;
    training_fail();
    render_at(START_TICKER + 30);
    EXPECT_EQ(Training_message_queue_count, 1);
    Training_failed = 0;
    render_at(START_TICKER + 40);
    EXPECT_EQ(Training_message_queue_count, 0);
    EXPECT_EQ(Training_message_visible, 1);
    // After a failure the box is no longer drawn.
    training_fail();
    render_at(START_TICKER + 50);
    EXPECT_EQ(Training_message_visible, 0);
}

// The box is filled with the HUD's background tint behind the text, one
// font height taller than its lines.
TEST_F(MissionTrainingTest, TheBoxIsFilledWithTheBackgroundTint)
{
    const color saved_tint = Hud_background_tint;
    gr_init_alphacolor(&Hud_background_tint, 12, 34, 56, 78, AC_TYPE_HALF);
    // 84 characters of 6 pixels: three lines of at most 250 pixels.
    add_message("Three", "A message long enough to take three lines of the box at two hundred and fifty pixels");
    training_message_queue_add("Three", timestamp(0), -1);
    // The stub renderer skips rectangles: drawn as by a real one.
    const int saved_mode = gr_screen.mode;
    gr_screen.mode = GR_OPENGL;
    recording_renderer::clear();
    render_at(START_TICKER);
    gr_screen.mode = saved_mode;
    Hud_background_tint = saved_tint;
    ASSERT_EQ(Training_message_visible, 1);
    ASSERT_EQ(Training_message_lines, 3);
    std::vector<const recorded_call *> fills;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_textured_polygon") {
            fills.push_back(&c);
        }
    }
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(fills[0]->verts.size(), 4u);
    const vertex &top_left = fills[0]->verts[0], &bottom_right = fills[0]->verts[2];
    EXPECT_EQ((std::vector<float>{top_left.sx, top_left.sy, bottom_right.sx, bottom_right.sy}),
              (std::vector<float>{174, 40, 174 + 266, 40 + 4 * 10}));
    for (const vertex &v : fills[0]->verts) {
        EXPECT_EQ((std::vector<int>{v.r, v.g, v.b, v.a}), (std::vector<int>{12, 34, 56, 78}));
    }
}

// The history keeps the message as expanded, tags and all, as a training
// line; a mission variable in the text is replaced when it is queued.
TEST_F(MissionTrainingTest, StartedMessagesEnterTheHistoryAsTrainingLines)
{
    hud_message_init();
    add_message("Count", "Press <b>$Target Next Ship$</b> $kills times");
    sexp_variable saved_variable = Sexp_variables[0];
    Sexp_variables[0] = {};
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    std::strcpy(Sexp_variables[0].name, "kills");
    std::strcpy(Sexp_variables[0].text, "3");
    training_message_queue_add("Count", timestamp(0), -1);
    ASSERT_EQ(Training_message_queue_count, 1);
    ASSERT_NE(Training_message_queue[0].special_text, nullptr);
    EXPECT_STREQ(Training_message_queue[0].special_text, "Press <b>$Target Next Ship$</b> 3 times");
    // The variable changing after the queueing does not reach the text.
    std::strcpy(Sexp_variables[0].text, "9");
    render_at(START_TICKER);
    EXPECT_STREQ(Training_buf, "Press T 3 times");
    ASSERT_EQ(scrollback_line_count(), 1);
    const scrollback_line *line = Scrollback_used.prev;
    EXPECT_STREQ(line->text, "Press <b>T</b> 3 times");
    EXPECT_EQ(line->source, HUD_SOURCE_TRAINING);

    // A text without variables keeps no special text.
    training_message_queue_add("Hello", timestamp(0), -1);
    EXPECT_EQ(Training_message_queue[0].special_text, nullptr);
    Sexp_variables[0] = saved_variable;
    scrollback_free_texts();
    hud_message_init();
}

TEST_F(MissionTrainingTest, MarkupIsStrippedAndSwitchesColour)
{
    add_message("Marked", "Press <b>fire</B> now");
    training_message_queue_add("Marked", timestamp(0), -1);
    render_at(START_TICKER);
    EXPECT_STREQ(Training_buf, "Press fire now");
    EXPECT_EQ(Training_markup[0].position, Training_buf + 6);
    EXPECT_EQ(Training_markup[0].state, 1);
    EXPECT_EQ(Training_markup[1].position, Training_buf + 10);
    EXPECT_EQ(Training_markup[1].state, 0);
    EXPECT_EQ(Training_markup[2].position, nullptr);
    const drawn_text *before = find_drawn("Press ");
    const drawn_text *bold = find_drawn("fire");
    const drawn_text *after = find_drawn(" now");
    ASSERT_NE(before, nullptr);
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ((std::vector<int>{before->r, before->g, before->b}), (std::vector<int>{185, 185, 255}));
    EXPECT_EQ((std::vector<int>{bold->r, bold->g, bold->b}), (std::vector<int>{105, 105, 105}));
    EXPECT_EQ((std::vector<int>{after->r, after->g, after->b}), (std::vector<int>{185, 185, 255}));
    EXPECT_EQ(bold->x - before->x, 36);
    // The pieces share the line's baseline.
    EXPECT_EQ(before->y, after->y);
}

TEST_F(MissionTrainingTest, TagsBeyondTwentyAreRemovedButNotRecorded)
{
    std::string text;
    for (int i = 0; i < 15; i++) {
        text += "<b>x</b>";
    }
    add_message("Tags", text.c_str());
    training_message_queue_add("Tags", timestamp(0), -1);
    render_at(START_TICKER);
    EXPECT_STREQ(Training_buf, "xxxxxxxxxxxxxxx");
    for (int i = 0; i < TRAINING_MAX_MARKUP; i++) {
        EXPECT_EQ(Training_markup[i].position, Training_buf + (i + 1) / 2) << i;
        EXPECT_EQ(Training_markup[i].state, i % 2 ? 0 : 1) << i;
    }
}

int action_named(const char *text)
{
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        if (!strcmp(Control_config[i].text, text)) {
            return i;
        }
    }
    return -1;
}

TEST_F(MissionTrainingTest, ExpansionTable)
{
    const int primary = action_named("Fire Primary Weapon");
    const int secondary = action_named("Fire Secondary Weapon");
    ASSERT_GE(primary, 0);
    ASSERT_GE(secondary, 0);
    // Primary fire on its button only, secondary fire on nothing.
    Control_config[primary].key_id = -1;
    Control_config[primary].joy_id = 0;
    Control_config[secondary].key_id = -1;
    Control_config[secondary].joy_id = -1;
    Training_context.goal_waypoint = 2;
    const std::string button = joy_button_name_table[0];
    const std::string long_name(40, 'a');

    struct expand_case {
        std::string text;
        std::string expected;
    };
    const expand_case cases[] = {
        {"Press $Target Next Ship$ now", "Press T now"},
        {"Press $target next ship$", "Press T"},
        {"Fire with $Fire Primary Weapon$", "Fire with " + button},
        {"Launch with $Fire Secondary Weapon$.", "Launch with none."},
        {"Waypoint #wp# next", "Waypoint 3 next"},
        {"#xx# and #wp", "#xx# and #wp"},
        {"$Not An Action$ stays", "$Not An Action$ stays"},
        {"Costs $5", "Costs $5"},
        {"$" + long_name + "$ too", "$" + long_name + "$ too"},
        {"", ""},
    };
    {
        testutil::PopupAnswers answers;
        for (const expand_case &c : cases) {
            EXPECT_EQ(expand(c.text.c_str()), c.expected) << c.text;
        }
        EXPECT_EQ(answers.count(), 0);
    }

    // Cut at the buffer's end, always terminated.
    EXPECT_EQ(expand("Press $Target Next Ship$ now", 8), "Press T");
    const std::string many(600, 'a');
    EXPECT_EQ(expand(many.c_str()), many.substr(0, TRAINING_MESSAGE_LENGTH - 1));

    // In a training mission an unbound control stops the expansion with the
    // popup: bind posts the control screen, abort ends the game, escape
    // does neither.
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    gameseq_init();
    testutil::PopupAnswers answers({SDLK_b, SDLK_a, SDLK_ESCAPE});
    EXPECT_EQ(expand("Press $Target Next Ship$ now"), "Press T now");
    EXPECT_EQ(answers.count(), 0);
    EXPECT_EQ(expand("Launch with $Fire Secondary Weapon$ now"), "Launch with ");
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"Bind Control", "Abort mission"}));
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_CONTROL_CONFIG}));
    gameseq_init();
    EXPECT_EQ(expand("$Fire Secondary Weapon$"), "");
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_END_GAME}));
    gameseq_init();
    EXPECT_EQ(expand("$Fire Secondary Weapon$"), "");
    EXPECT_TRUE(pending_events().empty());
    EXPECT_EQ(answers.count(), 3);
}

// ---------------------------------------------------------------- voices

TEST_F(MissionTrainingTest, ShortVoicePlaysAsASoundAndHoldsTheText)
{
    const int hello = message_index("Hello");
    const int wave = give_voice(hello, "short.wav");
    training_message_queue_add("Hello", timestamp(0), 9);
    render_at(START_TICKER);
    // Loaded once as a sound and playing.
    EXPECT_EQ(Training_voice, wave);
    EXPECT_EQ(Training_voice_is_stream, 0);
    const int loaded = Message_waves[wave].num;
    ASSERT_GE(loaded, 0);
    const int first = Training_voice_handle;
    EXPECT_GT(snd_is_playing(first), 0);
    const size_t sounds_loaded = Loaded_sounds.size();
    // The text stays while the voice plays, then 2000 ms more.
    EXPECT_EQ(Training_message_end, 0);
    render_at(START_TICKER + 60000);
    EXPECT_EQ(Training_message_visible, 1);
    snd_stop(first);  // the voice has been said
    render_at(START_TICKER + 61000);
    EXPECT_EQ(Training_message_end, START_TICKER + 63000);
    render_at(START_TICKER + 63000);
    EXPECT_EQ(Training_message_visible, 0);

    // The loaded sound is played again without loading.
    training_message_queue_add("Hello", timestamp(0), -1);
    render_at(START_TICKER + 64000);
    EXPECT_EQ(Message_waves[wave].num, loaded);
    EXPECT_EQ(Loaded_sounds.size(), sounds_loaded);
    EXPECT_NE(Training_voice_handle, first);
    EXPECT_GT(snd_is_playing(Training_voice_handle), 0);

    // A new voice stops the one still playing.
    const int second = Training_voice_handle;
    training_message_play_voice(wave);
    EXPECT_EQ(snd_is_playing(second), 0);
    EXPECT_GT(snd_is_playing(Training_voice_handle), 0);
}

TEST_F(MissionTrainingTest, LongVoiceStreams)
{
    const int hello = message_index("Hello");
    const int wave = give_voice(hello, "long.wav");
    training_message_queue_add("Hello", timestamp(0), -1);
    render_at(START_TICKER);
    // Streamed, not loaded as a sound.
    EXPECT_EQ(Training_voice, wave);
    EXPECT_EQ(Training_voice_is_stream, 1);
    EXPECT_EQ(Message_waves[wave].num, -1);
    const int stream = Training_voice_handle;
    ASSERT_GE(stream, 0);
    EXPECT_EQ(audio_stream_is_playing(stream), 1);
    EXPECT_EQ(Training_message_end, 0);
    audio_stream_stop(stream);  // the voice has been said
    render_at(START_TICKER + 7000);
    EXPECT_EQ(Training_message_end, START_TICKER + 9000);

    // Stopping closes the stream: its slot opens again for the next voice.
    audio_stream_play(stream, 1.0f, 0);
    EXPECT_EQ(training_message_play_voice(-1), -1);
    EXPECT_EQ(audio_stream_is_playing(stream), 0);
    EXPECT_EQ(Training_voice, -1);
}

TEST_F(MissionTrainingTest, VoiceNamedNoneIsNotOpenedAndMissingVoiceUsesTheText)
{
    const int hello = message_index("Hello");
    give_voice(hello, "none_long.wav");
    training_message_queue_add("Hello", timestamp(0), -1);
    render_at(START_TICKER);
    EXPECT_EQ(Training_voice_is_stream, 1);
    EXPECT_EQ(Training_voice_handle, -1);
    // Nothing plays: the text ends 2000 ms later.
    EXPECT_EQ(Training_message_end, START_TICKER + 2000);

    give_voice(hello, "missing.wav");
    training_message_queue_add("Hello", timestamp(0), -1);
    render_at(START_TICKER + 3000);
    EXPECT_EQ(Training_message_end, START_TICKER + 3000 + 1000 + 150 * 6);
}

// ---------------------------------------------------------------- kill

TEST_F(MissionTrainingTest, KillEmptiesEverything)
{
    add_event("Fly", "Fly on");
    frame_at(START_TICKER + 5000);
    ASSERT_EQ(Training_obj_num_lines, 1);
    // A queued message with a variable keeps its own text until killed.
    add_message("Count", "Hit it $kills times");
    const sexp_variable saved_variable = Sexp_variables[0];
    Sexp_variables[0] = {};
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    std::strcpy(Sexp_variables[0].name, "kills");
    std::strcpy(Sexp_variables[0].text, "2");
    training_message_queue_add("Count", timestamp(100000), -1);
    Sexp_variables[0] = saved_variable;
    ASSERT_NE(Training_message_queue[0].special_text, nullptr);
    training_message_queue_add("Hello", timestamp(0), -1);
    render_at(START_TICKER + 5000);
    ASSERT_GT(Training_message_lines, 0);
    ASSERT_EQ(Training_message_queue_count, 1);
    training_messages_kill();
    EXPECT_EQ(Training_message_queue[0].special_text, nullptr);
    EXPECT_EQ(Training_message_queue_count, 0);
    EXPECT_EQ(Training_obj_num_lines, 0);
    EXPECT_EQ(Training_message_lines, 0);
    EXPECT_STREQ(Training_buf, "");
    EXPECT_EQ(Training_voice, -1);
    render_at(START_TICKER + 5001);
    EXPECT_EQ(Training_message_visible, 0);
}

}  // namespace
