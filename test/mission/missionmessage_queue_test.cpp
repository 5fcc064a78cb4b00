// The message queue and playback on a controlled game clock: voices are real
// sound files of chosen lengths (sox) played by the sound layer on OpenAL's
// null output, talking heads real animations (anigen), the HUD line read
// from the HUD's recording placeholder, and the game around them set for
// real: the game state (with quiet state handlers), the communications of
// the player's ship, the HUD's switches. What the server forwards is read
// from the network recorder. Ships are real ships of our bundled classes in
// the test world.
#include "support/network_recorder.h"
#include "support/test_world.h"

#include "anim/animplay.h"
#include "anim/animplay_internal.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/test_util.h"

#include <AL/al.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The HUD gauge of the talking heads.
const int TALKING_HEAD_GAUGE = 25;

// State handlers that do nothing: the tests set the game state itself.
void quiet_event(int, int) {}
void quiet_change(int, int) {}
void quiet_frame(int) {}
const gameseq_dispatch Quiet_states = {quiet_event, quiet_change, quiet_change, quiet_frame};

// Built-in messages of the queue tests; indices follow the order here.
const char QUEUE_TABLE[] = "#Personas\n"
                           "$Persona: Lead\n$Type: wingman\n+Holmar\n"
                           "$Persona: Watch\n$Type: command\n"
                           "$Persona: Hull\n$Type: large\n+Holmar\n"
                           "$Persona: Tender\n$Type: support\n+Holmar\n"
                           "#Messages\n"
                           "$Name: Help\n$Message: Cover me!\n+Persona: Lead\n+AVI Name: head-hw1\n"
                           "+Wave Name: HL_Help.wav\n"
                           "$Name: Death\n$Message: Going down!\n+Persona: Lead\n+AVI Name: head-hw1\n"
                           "+Wave Name: HL_Death.wav\n"
                           "$Name: Arrive Enemy\n$Message: Hostiles!\n+Persona: Watch\n+AVI Name: head-cm1\n"
                           "+Wave Name: long.wav\n"
                           "$Name: Traitor\n$Message: Traitor!\n+Persona: Watch\n+Wave Name: long.wav\n"
                           "$Name: Rearm on Way\n$Message: Tender coming.\n+Persona: Watch\n+Wave Name: long.wav\n"
                           "$Name: Oops 1\n$Message: Oops.\n+Persona: Watch\n+Wave Name: long.wav\n"
                           "$Name: Engage\n$Message: Engaging.\n+Persona: Hull\n+AVI Name: head-bs1\n"
                           "+Wave Name: long.wav\n"
                           "$Name: On way\n$Message: On my way.\n+Persona: Tender\n+AVI Name: head-hw1\n"
                           "$Name: Backup\n$Message: More ships.\n+Persona: Watch\n+Wave Name: missing.wav\n"
                           "#End\n";
enum { B_HELP, B_DEATH, B_ARRIVE, B_TRAITOR, B_REARM, B_OOPS, B_ENGAGE, B_ON_WAY, B_BACKUP };

// Voice lengths in seconds.
const double LONG_VOICE = 6.0;
const double HELP_VOICE = 3.0;
const double DEATH_VOICE = 1.0;
const double COMMAND_HELP_VOICE = 1.5;

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        world.use_bundled_data();
        world.table("messages.tbl", QUEUE_TABLE);
        const std::string &assets = made_assets();
        ASSERT_FALSE(assets.empty());
        std::filesystem::copy(assets, world.tree().file("data"), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(world.start());
        anim_init();
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        message_table_parse();
        ASSERT_EQ(Num_builtin_messages, 9);
        world.level_start(5);
        memset(&Mission_info, 0, sizeof(Mission_info));
        messages_init();
        game_frame_count = 2;
        Messages_scrambled = 0;
        Hud_message_line_requests = 0;
        // In flight, communications intact (no player ship to damage), the
        // talking-head gauge on and the HUD shown.
        gameseq_init();
        gameseq_set_dispatch(&Quiet_states);
        gameseq_set_state(GS_STATE_GAME_PLAY);
        Player_ship = nullptr;
        saved_shown_ = Hud_settings.shown_mask_low;
        Hud_settings.shown_mask_low |= 1u << TALKING_HEAD_GAUGE;
        hud_set_visible(1);
        saved_skill_ = game_skill_level;
    }
    void TearDown() override
    {
        message_kill_all();
        anim_release_all_instances(0);
        snd_close();
        Loaded_sounds.clear();
        Messages_scrambled = 0;
        Sexp_variables[0] = saved_variable_;
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        Hud_settings.shown_mask_low = saved_shown_;
        hud_set_visible(1);
        Player_ship = nullptr;
        player_obj = nullptr;
        Player_ai = nullptr;
        game_skill_level = saved_skill_;
    }

    // The player's communications: 2 intact, 1 damaged, 0 destroyed (on a
    // listening ship of the player's whose communications are made).
    void set_comm(int state)
    {
        if (state == 2) {
            Player_ship = nullptr;
            return;
        }
        if (listener_ < 0) {
            listener_ = ship("Kestrel", "Listener");
        }
        ASSERT_GE(listener_, 0);
        Player_ship = &Ships[listener_];
        game_skill_level = 2;  // the easiest level ignores the damage
        ship_subsys_info &info = Player_ship->subsys_info[SUBSYSTEM_COMMUNICATION];
        info.total_hits = 10.0f;
        info.current_hits = state == 1 ? 2.0f : 0.0f;
    }

    // The voices (sox tones of chosen lengths) and the heads (anigen, 30
    // frames at 10 per second), made once into a folder of their own.
    static const std::string &made_assets()
    {
        static testutil::TempDir folder;
        static std::string made;
        if (!made.empty()) {
            return made;
        }
        const std::string voices = folder.path() + "/voice/personas/";
        const std::string heads = folder.path() + "/hud/";
        std::filesystem::create_directories(voices);
        std::filesystem::create_directories(heads);
        const std::pair<const char *, double> tones[] = {{"long.wav", LONG_VOICE},
                                                         {"HL_Help.wav", HELP_VOICE},
                                                         {"HL_Death.wav", DEATH_VOICE},
                                                         {"TC_Help.wav", COMMAND_HELP_VOICE},
                                                         {"tiny.wav", 0.2}};
        for (const auto &t : tones) {
            auto r = testutil::run_program("/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "-e",
                                                            "signed-integer", voices + t.first, "synth",
                                                            std::to_string(t.second), "sine", "440"});
            EXPECT_EQ(r.exit_status, 0) << r.err;
        }
        for (const char *head : {"head-hw1a", "head-hw1b", "head-hw1c", "head-cm1a", "head-cm1b", "head-cm1c",
                                 "head-bs1a", "head-bs1b", "head-bs1c", "head-zz1b", "face1"}) {
            bmtest::run_tool("anigen", {"-o", heads + head + ".ani", "--pattern", "square", "--size", "8x8",
                                        "--frames", "30", "--fps", "10"});
        }
        if (!::testing::Test::HasFailure()) {
            made = folder.path();
        }
        return made;
    }

    // A mission message read from entry text; its number.
    static int mission_message(const std::string &entry)
    {
        read_file_text_from_string(entry.c_str());
        reset_parse();
        message_parse();
        return Num_messages - 1;
    }

    // Queues message num from Command (built-in type: its table index for
    // built-in messages, -1 for mission messages).
    static void add(int num, int priority, int timing = MESSAGE_TIME_ANY, const char *from = "Command",
                    int delay_ms = 0, int group = 0)
    {
        const int type = num < Num_builtin_messages ? builtin_type_of(num) : -1;
        message_queue_add(num, priority, timing, from, 6, group, delay_ms, type);
    }
    static int builtin_type_of(int num)
    {
        for (int t = 0; t < MAX_BUILTIN_MESSAGE_TYPES; t++) {
            if (strcmp(Builtin_message_names[t], Messages[num].name) == 0) {
                return t;
            }
        }
        return -1;
    }

    // One game-play frame of ms milliseconds; a new HUD line is kept.
    void frame(int ms = 100)
    {
        timestamp_advance(ms / 1000.0f);
        mission_time += fl2f(ms / 1000.0f);
        const int before = Hud_message_line_requests;
        message_queue_process();
        message_maybe_distort();
        game_frame_count++;
        if (Hud_message_line_requests != before) {
            lines.push_back(Hud_message_last_line.text);
        }
    }

    // Message numbers on the air, in slot order.
    static std::vector<int> playing()
    {
        std::vector<int> out;
        for (int i = 0; i < Num_messages_playing; i++) {
            out.push_back(Playing_messages[i].id);
        }
        return out;
    }
    static std::vector<int> queued()
    {
        std::vector<int> out;
        for (int i = 0; i < Num_messages_queued; i++) {
            out.push_back(Message_queue[i].message_num);
        }
        return out;
    }
    // Ends the voice of the message num as if it had been said.
    static void end_voice(int num)
    {
        for (int i = 0; i < Num_messages_playing; i++) {
            if (Playing_messages[i].id == num) {
                snd_stop(Playing_messages[i].wave);
            }
        }
    }
    static void end_all_voices()
    {
        for (int i = 0; i < Num_messages_playing; i++) {
            snd_stop(Playing_messages[i].wave);
            if (Playing_messages[i].anim) {
                anim_stop(Playing_messages[i].anim);
            }
        }
    }

    int ship(const char *cls, const char *name, int team = 0)
    {
        const int objnum = world.create_ship(cls, vmd_zero_vector, nullptr, team, name);
        EXPECT_GE(objnum, 0) << cls;
        return objnum >= 0 ? obj_array[objnum].instance : -1;
    }

    // Queues a message and sets the flags of its entry (the queue was empty).
    static void add_with_flags(int num, int flags, const char *from = "Command")
    {
        add(num, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, from);
        Message_queue[0].flags = flags;
    }

    testworld::TestWorld world;
    std::vector<std::string> lines;
    uint saved_shown_ = 0;
    int saved_skill_ = 0;
    int listener_ = -1;
    sexp_variable saved_variable_ = Sexp_variables[0];
};

// Priority first, then age; equal keys keep their order.
TEST_F(MessageQueueTest, QueueOrderByPriorityThenAge)
{
    game_frame_count = 0;  // nothing starts: the queue is only sorted
    const int m = mission_message("$Name: M\n$Message: m\n");
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    mission_time += F1_0;
    add(m, MESSAGE_PRIORITY_HIGH);
    add(B_ENGAGE, MESSAGE_PRIORITY_LOW);
    mission_time += F1_0;
    add(B_OOPS, MESSAGE_PRIORITY_NORMAL);
    add(B_TRAITOR, MESSAGE_PRIORITY_NORMAL);
    mission_time -= 3 * F1_0;
    add(B_REARM, MESSAGE_PRIORITY_NORMAL);
    EXPECT_EQ(queued(), (std::vector<int>{m, B_REARM, B_ARRIVE, B_OOPS, B_TRAITOR, B_ENGAGE}));
    EXPECT_EQ(Message_queue[Num_messages_queued].priority, -1);
    frame();
    EXPECT_TRUE(playing().empty());
}

// The contest of step 3 as a table: what plays, then the candidate.
TEST_F(MessageQueueTest, ContestBetweenCandidateAndWhatPlays)
{
    struct entry {
        bool builtin;
        int priority;
        int num = -1;  // a particular built-in message (default: "Arrive Enemy")
    };
    enum outcome { BESIDE, CUTS_IN, WAITS, QUEUE_EMPTIED };
    struct Case {
        const char *name;
        std::vector<entry> on_air;
        entry candidate;
        outcome result;
    };
    const Case cases[] = {
        {"normal beside normal", {{true, 2}}, {true, 2}, BESIDE},
        {"low beside low", {{true, 1}}, {true, 1}, BESIDE},
        {"high cuts normal", {{true, 2}}, {true, 3}, CUTS_IN},
        {"low waits behind normal", {{true, 2}}, {true, 1}, WAITS},
        {"normal waits behind high", {{true, 3}}, {true, 2}, WAITS},
        {"third waits", {{true, 2}, {true, 2}}, {true, 2}, WAITS},
        {"high cuts both", {{true, 2}, {true, 2}}, {true, 3}, CUTS_IN},
        {"normal mission cuts built-in", {{true, 3}}, {false, 2}, CUTS_IN},
        {"low mission waits", {{true, 2}}, {false, 1}, WAITS},
        {"built-in cuts low mission", {{false, 1}}, {true, 2}, CUTS_IN},
        {"built-in waits behind normal mission", {{false, 2}}, {true, 3}, WAITS},
        {"mission waits behind mission", {{false, 1}}, {false, 3}, WAITS},
        {"traitor cuts everything", {{true, 3}, {true, 3}}, {true, 1, B_TRAITOR}, CUTS_IN},
        {"traitor cuts a mission message", {{false, 3}}, {true, 1, B_TRAITOR}, CUTS_IN},
        {"traitor silences the queue", {{true, 1, B_TRAITOR}}, {true, 3}, QUEUE_EMPTIED},
    };
    const int mission_num = mission_message("$Name: M\n$Message: m\n+Wave Name: long.wav\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        message_kill_all();
        messages_init();
        Num_messages = Num_builtin_messages + 1;
        Num_message_waves = Num_builtin_waves + 1;
        auto number = [&](const entry &e) { return e.builtin ? (e.num >= 0 ? e.num : B_ARRIVE) : mission_num; };
        for (const entry &e : c.on_air) {
            add(number(e), e.priority);
            frame();
        }
        ASSERT_EQ((int)playing().size(), (int)c.on_air.size());
        // A second candidate behind the first shows the queue is kept or
        // emptied.
        add(number(c.candidate), c.candidate.priority);
        add(B_ENGAGE, MESSAGE_PRIORITY_LOW);
        frame();
        const int h = number(c.candidate);
        switch (c.result) {
        case BESIDE:
            EXPECT_EQ((int)playing().size(), (int)c.on_air.size() + 1);
            EXPECT_EQ(playing().back(), h);
            break;
        case CUTS_IN:
            EXPECT_EQ(playing(), std::vector<int>{h});
            EXPECT_EQ(Playing_messages[0].builtin_type, c.candidate.builtin ? builtin_type_of(h) : -1);
            break;
        case WAITS:
            EXPECT_EQ((int)playing().size(), (int)c.on_air.size());
            EXPECT_EQ(queued().front(), h);
            break;
        case QUEUE_EMPTIED:
            EXPECT_EQ((int)playing().size(), (int)c.on_air.size());
            EXPECT_TRUE(queued().empty());
            break;
        }
    }
}

TEST_F(MessageQueueTest, ThirdBuiltInWaitsUntilOneEnds)
{
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    add(B_ENGAGE, MESSAGE_PRIORITY_NORMAL);
    add(B_OOPS, MESSAGE_PRIORITY_NORMAL);
    frame();
    frame();
    frame();
    EXPECT_EQ(playing(), (std::vector<int>{B_ARRIVE, B_ENGAGE}));
    EXPECT_EQ(queued(), std::vector<int>{B_OOPS});
    EXPECT_EQ(lines, (std::vector<std::string>{"Command: Hostiles!", "Command: Engaging."}));
    // One face at a time: the second message's head stopped the first's.
    EXPECT_EQ(Playing_messages[0].anim, nullptr);
    ASSERT_NE(Playing_messages[1].anim, nullptr);
    // The second one's voice ends; its head still plays and is stopped in
    // this frame, the slot goes in the next, and the waiting one starts there.
    end_voice(B_ENGAGE);
    frame();
    EXPECT_EQ(playing(), (std::vector<int>{B_ARRIVE, B_ENGAGE}));
    EXPECT_EQ(message_head_anim_playing(), 0);
    frame();
    EXPECT_EQ(playing(), (std::vector<int>{B_ARRIVE, B_OOPS}));
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(message_anything_playing(), 1);
    end_all_voices();
    frame();
    EXPECT_EQ(message_anything_playing(), 0);
    EXPECT_EQ(Message_shipnum, -1);
}

// A voice with 250 ms or less left counts as done.
TEST_F(MessageQueueTest, AShortVoiceTailCountsAsDone)
{
    const int tiny = mission_message("$Name: T\n$Message: t\n+Wave Name: tiny.wav\n");
    const int longer = mission_message("$Name: L\n$Message: l\n+Wave Name: long.wav\n");
    add(tiny, MESSAGE_PRIORITY_NORMAL);
    frame();
    ASSERT_EQ(playing(), std::vector<int>{tiny});
    EXPECT_GT(snd_is_playing(Playing_messages[0].wave), 0);
    frame();
    EXPECT_TRUE(playing().empty());
    add(longer, MESSAGE_PRIORITY_NORMAL);
    frame();
    frame();
    EXPECT_EQ(playing(), std::vector<int>{longer});
}

// Built-in messages with a window are dropped when it passes while they
// wait; mission messages and grouped built-in messages are not.
TEST_F(MessageQueueTest, WindowsDropWaitingBuiltInMessages)
{
    const int m = mission_message("$Name: M\n$Message: m\n+Wave Name: long.wav\n");
    add(m, MESSAGE_PRIORITY_NORMAL);
    frame();
    add(B_ARRIVE, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT);
    add(B_ENGAGE, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_LONG);
    add(B_OOPS, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, "Command", 0, 3);
    add(m, MESSAGE_PRIORITY_LOW);
    for (int i = 0; i < 20; i++) {
        frame();
    }
    // 2 s later: the short window has passed, the long one not yet.
    EXPECT_EQ(playing(), std::vector<int>{m});
    EXPECT_EQ(queued(), (std::vector<int>{B_ENGAGE, B_OOPS, m}));
    for (int i = 0; i < 40; i++) {
        frame();
    }
    EXPECT_EQ(queued(), (std::vector<int>{B_OOPS, m}));
    end_all_voices();
    frame();
    frame();
    EXPECT_EQ(playing(), std::vector<int>{B_OOPS});
    EXPECT_EQ(lines, (std::vector<std::string>{"Command: m", "Command: Oops."}));
}

TEST_F(MessageQueueTest, DelayedMessageLetsALaterOnePass)
{
    const int late = mission_message("$Name: Late\n$Message: late\n");
    const int now = mission_message("$Name: Now\n$Message: now\n");
    add(late, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, "Command", 5000);
    for (int i = 0; i < 10; i++) {
        frame();
    }
    EXPECT_TRUE(lines.empty());
    add(now, MESSAGE_PRIORITY_LOW);
    frame();
    EXPECT_EQ(lines, std::vector<std::string>{"Command: now"});
    for (int i = 0; i < 38; i++) {
        frame();
    }
    EXPECT_EQ(lines.size(), 1u);
    frame(200);
    EXPECT_EQ(lines, (std::vector<std::string>{"Command: now", "Command: late"}));
}

TEST_F(MessageQueueTest, NothingStartsInTheFirstTwoFrames)
{
    game_frame_count = 0;
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    frame();
    frame();
    EXPECT_TRUE(playing().empty());
    frame();
    EXPECT_EQ(playing(), std::vector<int>{B_ARRIVE});
}

// Communications destroyed or another game state: consumed silently; damaged
// communications distort the line.
TEST_F(MessageQueueTest, StatesThatSilenceMessages)
{
    struct Case {
        int state;
        int comm;
        bool heard;
    };
    const Case cases[] = {{GS_STATE_GAME_PLAY, 0, false}, {GS_STATE_MAIN_MENU, 2, false},
                          {GS_STATE_GAME_PLAY, 1, true}};
    for (const Case &c : cases) {
        message_kill_all();
        messages_init();
        lines.clear();
        gameseq_set_state(c.state);
        set_comm(c.comm);
        add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
        frame();
        EXPECT_EQ(playing(), std::vector<int>{B_ARRIVE});
        EXPECT_TRUE(queued().empty());
        EXPECT_EQ(Playing_messages[0].wave >= 0, c.heard);
        EXPECT_EQ(lines.size(), c.heard ? 1u : 0u);
        frame();
        EXPECT_EQ(playing().empty(), !c.heard);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0], "Command: Hostiles!");
    EXPECT_NE(lines[0].find('-'), std::string::npos);
}

// Texts are arguments of the HUD line, never its format; variables are
// replaced when queued.
TEST_F(MessageQueueTest, TextsAreNeverFormats)
{
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING;
    strcpy(Sexp_variables[0].name, "wing");
    strcpy(Sexp_variables[0].text, "Delta");
    const int m = mission_message("$Name: Fmt\n$Message: %s %n %d to $wing\n");
    message_queue_add(m, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, "Pilot %s%s%s", 6, 0, 0, -1);
    ASSERT_NE(Message_queue[0].special_message, nullptr);
    EXPECT_STREQ(Message_queue[0].special_message, "%s %n %d to Delta");
    frame();
    EXPECT_EQ(lines, std::vector<std::string>{"Pilot %s%s%s: %s %n %d to Delta"});
    EXPECT_EQ(Hud_message_last_line.source, 6);

    // A sender name longer than the field is cut to it.
    const std::string long_name(80, 'x');
    message_queue_add(m, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, long_name.c_str(), 6, 0, 0, -1);
    EXPECT_EQ(strlen(Message_queue[0].who_from), (size_t)MESSAGE_NAME_LENGTH - 1);
}

TEST_F(MessageQueueTest, NeverTwiceAndTraitorTeam)
{
    add(B_REARM, MESSAGE_PRIORITY_NORMAL);
    add(B_REARM, MESSAGE_PRIORITY_NORMAL);
    add(B_OOPS, MESSAGE_PRIORITY_NORMAL);
    add(B_OOPS, MESSAGE_PRIORITY_NORMAL);
    EXPECT_EQ(queued(), (std::vector<int>{B_REARM, B_OOPS}));
    frame();
    add(B_REARM, MESSAGE_PRIORITY_NORMAL);  // one plays
    EXPECT_EQ(queued(), std::vector<int>{B_OOPS});
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    EXPECT_EQ(Num_messages_queued, 3);

    // A full queue takes nothing more.
    for (int i = 0; i < 40; i++) {
        add(B_ENGAGE, MESSAGE_PRIORITY_LOW);
    }
    EXPECT_EQ(Num_messages_queued, MAX_MESSAGE_Q);

    // Nothing is queued while the player is a traitor.
    message_kill_all();
    messages_init();
    const int objnum = world.create_ship("Kestrel", vmd_zero_vector, nullptr, 0, "Player");
    ASSERT_GE(objnum, 0);
    Player_ship = &Ships[obj_array[objnum].instance];
    Player_ship->team = Iff_traitor;
    add(B_ARRIVE, MESSAGE_PRIORITY_HIGH);
    EXPECT_EQ(Num_messages_queued, 0);
    Player_ship = nullptr;
}

TEST_F(MessageQueueTest, BuiltInSendingPicksPersonaAndSender)
{
    // From Command: the command persona's message; "Rearm on Way" signed
    // "Support".
    message_send_builtin(MESSAGE_ARRIVE_ENEMY, nullptr, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    message_send_builtin(MESSAGE_REARM_ON_WAY, nullptr, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    ASSERT_EQ(queued(), (std::vector<int>{B_ARRIVE, B_REARM}));
    EXPECT_STREQ(Message_queue[0].who_from, "Command");
    EXPECT_STREQ(Message_queue[1].who_from, "Support");
    EXPECT_EQ(Message_queue[1].source, 6);
    EXPECT_EQ(Message_queue[1].builtin_type, MESSAGE_REARM_ON_WAY);

    // From a ship: the ship gets a persona and keeps it; its name and team
    // source sign the message; a message of another persona is used when its
    // own persona has none.
    const int fighter = ship("Kestrel", "Alpha 1", 1);
    ASSERT_GE(fighter, 0);
    message_send_builtin(MESSAGE_HELP, &Ships[fighter], MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    EXPECT_EQ(Ships[fighter].persona_index, 0);
    EXPECT_EQ(Message_queue[0].message_num, B_HELP);
    EXPECT_STREQ(Message_queue[0].who_from, "Alpha 1");
    EXPECT_EQ(Message_queue[0].source, 9);
    EXPECT_EQ(Message_queue[0].flags, MQF_SENDER_MUST_LIVE);
    message_send_builtin(MESSAGE_ENGAGE, &Ships[fighter], MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    EXPECT_EQ(Num_messages_queued, 4);
    // No such message at all: nothing.
    message_send_builtin(MESSAGE_PRAISE, &Ships[fighter], MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    message_send_builtin(-1, nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    message_send_builtin(MAX_BUILTIN_MESSAGE_TYPES, nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    EXPECT_EQ(Num_messages_queued, 4);

    // The mission's flags silence built-in messages.
    message_kill_all();
    messages_init();
    Mission_info.flags = MISSION_FLAG_NO_BUILTIN_COMMAND;
    message_send_builtin(MESSAGE_ARRIVE_ENEMY, nullptr, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    message_send_builtin(MESSAGE_HELP, &Ships[fighter], MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    EXPECT_EQ(queued(), std::vector<int>{B_HELP});
    Mission_info.flags = MISSION_FLAG_NO_BUILTIN_MSGS;
    message_send_builtin(MESSAGE_HELP, &Ships[fighter], MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    EXPECT_EQ(Num_messages_queued, 1);
    Mission_info.flags = 0;
}

// The server forwards the broadcast types to everybody and others to their
// one target; the local team filter keeps other teams' messages out.
TEST_F(MessageQueueTest, MultiplayerForwardingAndTeamFilter)
{
    testutil::NetworkRecorder sent;
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_TEAM;
    net_players[0].flags = NPF_SERVER;
    net_players[0].team = 0;
    local_net_player = &net_players[0];
    struct Case {
        int type;
        int target;
        int team_filter;
        int sent;
        int queued;
    };
    const Case cases[] = {
        {MESSAGE_ARRIVE_ENEMY, -1, -1, 1, 1}, {MESSAGE_BACKUP, -1, -1, 1, 1},   {MESSAGE_ENGAGE, -1, -1, 0, 1},
        {MESSAGE_ENGAGE, 3, -1, 1, 0},        {MESSAGE_ENGAGE, 0, -1, 0, 1},    {MESSAGE_ARRIVE_ENEMY, -1, 1, 1, 0},
        {MESSAGE_ARRIVE_ENEMY, -1, 0, 1, 1},
    };
    for (const Case &c : cases) {
        message_kill_all();
        messages_init();
        sent.clear();
        message_send_builtin(c.type, nullptr, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, c.target,
                             c.team_filter);
        EXPECT_EQ(sent.count("mission_message"), c.sent) << c.type << " " << c.target;
        EXPECT_EQ(Num_messages_queued, c.queued) << c.type << " " << c.target;
    }
    // A client does not forward.
    net_players[0].flags = 0;
    sent.clear();
    message_send_builtin(MESSAGE_ARRIVE_ENEMY, nullptr, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    EXPECT_EQ(sent.count("mission_message"), 0);
    game_mode = GM_NORMAL;
    netgame.type_flags = 0;
    net_players[0] = net_player();
    local_net_player = nullptr;
}

TEST_F(MessageQueueTest, UniqueMessagesBySourceType)
{
    const int m = mission_message("$Name: Orders\n$Message: Form up.\n");
    const int fighter = ship("Kestrel", "Alpha 2", 1);
    ASSERT_GE(fighter, 0);
    message_send_unique("orders", &Ships[fighter], MESSAGE_SOURCE_SHIP, MESSAGE_PRIORITY_NORMAL);
    message_send_unique("Orders", nullptr, MESSAGE_SOURCE_COMMAND, MESSAGE_PRIORITY_NORMAL, 2, 1000);
    message_send_unique("Orders", "Station Kilo", MESSAGE_SOURCE_SPECIAL, MESSAGE_PRIORITY_NORMAL);
    message_send_unique("No such", nullptr, MESSAGE_SOURCE_COMMAND, MESSAGE_PRIORITY_NORMAL);
    ASSERT_EQ(queued(), (std::vector<int>{m, m, m}));
    EXPECT_STREQ(Message_queue[0].who_from, "Alpha 2");
    EXPECT_EQ(Message_queue[0].source, 9);
    EXPECT_STREQ(Message_queue[1].who_from, "Command");
    EXPECT_EQ(Message_queue[1].group, 2);
    EXPECT_EQ(Message_queue[1].window_timestamp, 0);
    EXPECT_EQ(Message_queue[1].builtin_type, -1);
    EXPECT_STREQ(Message_queue[2].who_from, "Station Kilo");
    EXPECT_EQ(Message_queue[2].source, 6);
}

// A wingman's message goes out under the first ship of the player's wings
// that speaks with its persona, else under Command.
TEST_F(MessageQueueTest, WingmanMessagesPickAShipOfThePlayersWings)
{
    const int m = mission_message("$Name: Cover\n$Message: cover\n+Persona: Lead\n");
    const int other = ship("Kestrel", "Alpha 1");
    const int speaker = ship("Kestrel", "Alpha 2");
    const int dying = ship("Kestrel", "Alpha 3");
    Ships[other].persona_index = 2;
    Ships[speaker].persona_index = 0;
    Ships[dying].persona_index = 0;
    Ships[dying].flags |= SHIP_DYING;
    Num_wings = 1;
    Wings[0].present_count = 3;
    Wings[0].ships[0] = dying;
    Wings[0].ships[1] = other;
    Wings[0].ships[2] = speaker;
    Starting_wings[0] = 0;
    for (int w = 0; w < MAX_SHIPS; w++) {
        Ships[w].wingnum = -1;
    }
    message_send_unique("Cover", nullptr, MESSAGE_SOURCE_WINGMAN, MESSAGE_PRIORITY_NORMAL);
    ASSERT_EQ(queued(), std::vector<int>{m});
    EXPECT_STREQ(Message_queue[0].who_from, "Alpha 2");
    EXPECT_EQ(Message_queue[0].source, 8);
    frame();
    EXPECT_EQ(lines, std::vector<std::string>{"Alpha 2: cover"});

    // Nobody of that persona: Command says it.
    Ships[speaker].persona_index = 1;
    message_send_unique("Cover", nullptr, MESSAGE_SOURCE_WINGMAN, MESSAGE_PRIORITY_NORMAL);
    ASSERT_EQ(Num_messages_queued, 1);
    EXPECT_STREQ(Message_queue[0].who_from, "Command");
    EXPECT_EQ(Message_queue[0].flags, MQF_AS_COMMAND | MQF_SENDER_MUST_LIVE);
    Num_wings = 0;
    Starting_wings[0] = -1;
}

// ------------------------------------------------------------ senders

TEST_F(MessageQueueTest, SenderAlreadyTalkingWaitsAndGoneSenderIsDropped)
{
    const int fighter = ship("Kestrel", "Alpha 1");
    const int probe = ship("Kestrel", "Probe");
    ASSERT_EQ(ship_find_by_name("Probe", 0), probe);
    hud_transmit_ring_reset();
    message_send_builtin(MESSAGE_HELP, &Ships[fighter], MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    message_send_builtin(MESSAGE_HELP, &Ships[fighter], MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    frame();
    frame();
    EXPECT_EQ(playing(), std::vector<int>{B_HELP});
    EXPECT_EQ(Num_messages_queued, 1);
    EXPECT_EQ(Message_shipnum, fighter);
    // The sender is the last transmitter the player can target.
    player_obj = &obj_array[Ships[probe].objnum];
    Player_ai = &Ai_info[Ships[probe].ai_index];
    Player_ai->target_obj = -1;
    hud_cycle_last_transmitter();
    EXPECT_EQ(Player_ai->target_obj, Ships[fighter].objnum);
    EXPECT_EQ(lines, std::vector<std::string>{"Alpha 1: Cover me!"});

    // A wingman's message whose sender has gone is dropped unheard.
    message_queue_add(B_HELP, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, "Alpha 9", 8, 0, 0, MESSAGE_HELP);
    end_all_voices();
    frame();
    frame();
    EXPECT_EQ(playing(), std::vector<int>{B_HELP});
    EXPECT_EQ(Num_messages_queued, 0);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(MessageQueueTest, DyingSenderIsCutAndScreamsOnce)
{
    const int fighter = ship("Kestrel", "Alpha 1");
    const int capital = ship("Bastion", "Anvil");
    ship("Kestrel", "Probe");
    message_send_builtin(MESSAGE_HELP, &Ships[fighter], MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    frame();
    ASSERT_EQ(playing(), std::vector<int>{B_HELP});
    Ships[fighter].flags |= SHIP_DYING;
    frame();
    EXPECT_TRUE(Ships[fighter].flags & SHIP_DEATH_MESSAGE_SENT);
    frame();
    EXPECT_EQ(playing(), std::vector<int>{B_DEATH});
    EXPECT_EQ(lines, (std::vector<std::string>{"Alpha 1: Cover me!", "Alpha 1: Going down!"}));
    // The scream itself is not cut, and comes once.
    for (int i = 0; i < 5; i++) {
        frame();
    }
    EXPECT_EQ(lines.size(), 2u);

    // A capital ship's death message is neither heard nor shown.
    message_queue_add(B_DEATH, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, "Anvil", 8, 0, 0, MESSAGE_DEATH);
    end_all_voices();
    frame();
    frame();
    EXPECT_EQ(lines.size(), 2u);
    (void)capital;
}

// ------------------------------------------------------------ voices and heads

TEST_F(MessageQueueTest, VoicesCommandRecordingAndFailedLoads)
{
    // A wingman's line sent by Command plays Command's recording.
    const int m = mission_message("$Name: Cover\n$Message: cover\n+Persona: Lead\n+Wave Name: HL_Help.wav\n");
    message_send_unique("Cover", nullptr, MESSAGE_SOURCE_COMMAND, MESSAGE_PRIORITY_NORMAL);
    ASSERT_EQ(Num_messages_queued, 1);
    EXPECT_EQ(Message_queue[0].flags, MQF_AS_COMMAND | MQF_SENDER_MUST_LIVE);
    // Command is no ship: a message that needs a living sender is dropped.
    frame();
    EXPECT_TRUE(playing().empty());
    message_queue_add(m, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, "Command", 6, 0, 0, -1);
    Message_queue[0].flags = MQF_AS_COMMAND;
    frame();
    ASSERT_EQ(playing(), std::vector<int>{m});
    EXPECT_NEAR(Message_wave_duration, COMMAND_HELP_VOICE * 1000, 30);
    EXPECT_EQ(Message_waves[Messages[m].wave_info].num, -1);

    // The same line said by the wingman himself: his own recording.
    end_all_voices();
    frame();
    message_queue_add(m, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, "Alpha 1", 8, 0, 0, -1);
    Message_queue[0].flags = 0;
    frame();
    EXPECT_NEAR(Message_wave_duration, HELP_VOICE * 1000, 30);
    EXPECT_GE(Message_waves[Messages[m].wave_info].num, 0);

    // A voice that cannot be loaded is off for the level; the line still
    // shows.
    end_all_voices();
    frame();
    add(B_BACKUP, MESSAGE_PRIORITY_NORMAL);
    frame();
    EXPECT_EQ(Messages[B_BACKUP].wave_info, -1);
    EXPECT_EQ(Playing_messages[0].wave, -1);
    EXPECT_EQ(lines.back(), "Command: More ships.");
    // A Command recording of a name without "_": no voice.
    const int plain = mission_message("$Name: Plain\n$Message: p\n+Persona: Lead\n+Wave Name: long.wav\n");
    end_all_voices();
    frame();
    message_queue_add(plain, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_ANY, "Command", 6, 0, 0, -1);
    Message_queue[0].flags = MQF_AS_COMMAND;
    frame();
    EXPECT_EQ(Playing_messages[0].wave, -1);

    // Page-in loads the mission messages' voices, not the built-in ones.
    message_kill_all();
    EXPECT_EQ(Message_waves[Messages[m].wave_info].num, -1);
    message_pagein_voices();
    EXPECT_GE(Message_waves[Messages[m].wave_info].num, 0);
    EXPECT_EQ(Message_waves[Messages[B_DEATH].wave_info].num, -1);
}

// Head names per persona type and message as a table, with the mission time
// chosen.
TEST_F(MessageQueueTest, HeadNamesPerPersonaAndType)
{
    const int no_persona = mission_message("$Name: N\n$Message: n\n+AVI Name: head-hw1.ani\n");
    const int head_mission = mission_message("$Name: H\n$Message: h\n+Persona: Watch\n+AVI Name: HEAD-zz1\n");
    const int face_mission = mission_message("$Name: F\n$Message: f\n+Persona: Watch\n+AVI Name: face1.ani\n");
    const int wing_mission = mission_message("$Name: W\n$Message: w\n+Persona: Lead\n+AVI Name: head-hw1\n");
    struct Case {
        int num;
        int time;  // mission time in its fixed-point units
        int flags;
        const char *expected;
    };
    const Case cases[] = {
        {B_HELP, 4, 0, "head-hw1a.ani"},       {B_HELP, 5, 0, "head-hw1b.ani"},
        {B_ON_WAY, 7, 0, "head-hw1b.ani"},
        {B_ARRIVE, 6, 0, "head-cm1a.ani"},     {B_ARRIVE, 7, 0, "head-cm1b.ani"},
        {B_ARRIVE, 8, 0, "head-cm1c.ani"},     {B_ENGAGE, 8, 0, "head-bs1c.ani"},
        {no_persona, 3, 0, "head-hw1b.ani"},   {head_mission, 3, 0, "head-zz1b.ani"},
        {face_mission, 3, 0, "face1.ani"},     {wing_mission, 2, MQF_AS_COMMAND, "head-cm1c.ani"},
    };
    for (const Case &c : cases) {
        message_kill_all();
        messages_init();
        Num_messages = Num_builtin_messages + 4;
        Num_message_avis = Num_builtin_avis + 3;  // the last shares a built-in head
        mission_time = c.time - fl2f(0.1f);
        add_with_flags(c.num, c.flags);
        frame();
        ASSERT_EQ(playing(), std::vector<int>{c.num}) << c.expected;
        const message_extra &head = Message_avis[Messages[c.num].avi_info];
        ASSERT_NE(head.anim, nullptr) << c.expected;
        EXPECT_STRCASEEQ(head.anim->name, c.expected);
        EXPECT_NE(Playing_messages[0].anim, nullptr);
        EXPECT_EQ(message_head_anim_playing(), 1);
        EXPECT_EQ(Playing_messages[0].anim->x, 7);
        EXPECT_EQ(Playing_messages[0].anim->y, 55);
    }
}

TEST_F(MessageQueueTest, HeadsOffFailedOrHidden)
{
    // Gauge off: no head.
    Hud_settings.shown_mask_low &= ~(1u << TALKING_HEAD_GAUGE);
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    frame();
    EXPECT_EQ(Playing_messages[0].anim, nullptr);
    EXPECT_EQ(message_head_anim_playing(), 0);
    // HUD hidden: loaded, not played.
    Hud_settings.shown_mask_low |= 1u << TALKING_HEAD_GAUGE;
    hud_set_visible(0);
    end_all_voices();
    frame();
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    frame();
    EXPECT_EQ(Playing_messages[0].anim, nullptr);
    EXPECT_NE(Message_avis[Messages[B_ARRIVE].avi_info].anim, nullptr);
    // A head that cannot be loaded is off for the level.
    hud_set_visible(1);
    const int m = mission_message("$Name: G\n$Message: g\n+AVI Name: ghost.ani\n");
    end_all_voices();
    frame();
    add(m, MESSAGE_PRIORITY_NORMAL);
    frame();
    EXPECT_EQ(Messages[m].avi_info, -1);
    EXPECT_EQ(lines.back(), "Command: g");
}

// Start frames: a death message's face ends with its scream; others start
// at random within the part of the face the voice does not cover.
TEST_F(MessageQueueTest, HeadStartFrames)
{
    // Faces of 30 frames at 10 per second. A 3 s voice leaves no room: frame
    // 0; a voice longer than the face: frame 0.
    for (unsigned seed = 1; seed <= 3; seed++) {
        srand(seed);
        add_with_flags(B_HELP, 0, "Alpha 1");
        frame();
        ASSERT_NE(Playing_messages[0].anim, nullptr);
        EXPECT_EQ(Playing_messages[0].anim->start_at, 0);
        end_all_voices();
        frame();
    }
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    frame();
    ASSERT_NE(Playing_messages[0].anim, nullptr);
    EXPECT_EQ(Playing_messages[0].anim->start_at, 0);
    // A 1.5 s voice: somewhere in the first (3 - 1.5) x 10 frames.
    const int m =
        mission_message("$Name: S\n$Message: s\n+Persona: Lead\n+AVI Name: head-hw1\n+Wave Name: TC_Help.wav\n");
    std::vector<int> starts;
    for (unsigned seed = 1; seed <= 8; seed++) {
        end_all_voices();
        frame();
        srand(seed);
        add_with_flags(m, 0, "Alpha 1");
        frame();
        ASSERT_NE(Playing_messages[0].anim, nullptr);
        starts.push_back(Playing_messages[0].anim->start_at);
        EXPECT_GE(starts.back(), 0);
        EXPECT_LT(starts.back(), 15);
    }
    EXPECT_NE(*std::min_element(starts.begin(), starts.end()), *std::max_element(starts.begin(), starts.end()));

    // A death scream (only a fighter's is heard) ends with the face: a 1 s
    // scream starts at frame 30 - 10 - 1.
    end_all_voices();
    frame();
    const int fighter = ship("Kestrel", "Alpha 1");
    ship("Kestrel", "Probe");
    message_send_builtin(MESSAGE_DEATH, &Ships[fighter], MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1, -1);
    frame();
    ASSERT_EQ(playing(), std::vector<int>{B_DEATH});
    ASSERT_NE(Playing_messages[0].anim, nullptr);
    EXPECT_EQ(Playing_messages[0].anim->start_at, 19);
    // A wingman's scream shows the third face.
    EXPECT_STRCASEEQ(Message_avis[Messages[B_DEATH].avi_info].anim->name, "head-hw1c.ani");
}

// ------------------------------------------------------------ distortion

TEST_F(MessageQueueTest, TextDistortionWithAVoiceFollowsTheRows)
{
    // 20 characters, a 1 s voice: row 0 blanks the 2nd and 4th fifths, row 1
    // the runs of its fractions (2nd, 4th and 6th steps).
    const struct {
        int row;
        const char *expected;
    } rows[] = {{0, "abcd---- ijk----pqr "}, {1, "ab----gh ij-----p-- "}};
    for (const auto &r : rows) {
        unsigned seed = 1;
        for (;; seed++) {
            srand(seed);
            if (rand() % 2 == r.row) {
                break;
            }
        }
        srand(seed);
        char text[] = "abcdefgh ijklmnopqr ";
        Message_wave_duration = 1000;
        message_maybe_distort_text(text);
        EXPECT_EQ(Distort_row, r.row);
        EXPECT_EQ(Distort_index, 0);
        EXPECT_STREQ(text, r.expected) << "row " << r.row;
    }
    // A voice of a few milliseconds and a short text end the walk.
    char tiny[] = "ab";
    Message_wave_duration = 3;
    message_maybe_distort_text(tiny);
    EXPECT_STREQ(tiny, "ab");
}

TEST_F(MessageQueueTest, TextDistortionWithoutAVoiceMakesRandomRuns)
{
    Message_wave_duration = 0;
    for (unsigned seed = 1; seed <= 20; seed++) {
        srand(seed);
        std::string original(60, 'x');
        original[12] = ' ';
        original[30] = ' ';
        std::vector<char> text(original.begin(), original.end());
        text.push_back('\0');
        message_maybe_distort_text(text.data());
        const std::string out(text.data());
        ASSERT_EQ(out.size(), original.size());
        // Runs of 3 to 7 dashes (blanks too), the first from 5 to 9, gaps of
        // 5 to 9 untouched characters; the last run may end at the text end.
        size_t pos = 0;
        int runs = 0;
        while (true) {
            const size_t start = out.find('-', pos);
            if (start == std::string::npos) {
                EXPECT_LE(out.size() - pos, 9u) << seed;
                break;
            }
            EXPECT_GE(start - pos, 5u) << seed;
            EXPECT_LE(start - pos, 9u) << seed;
            EXPECT_EQ(out.substr(pos, start - pos), original.substr(pos, start - pos)) << seed;
            size_t end = start;
            while (end < out.size() && out[end] == '-') {
                end++;
            }
            EXPECT_GE(end - start, end == out.size() ? 1u : 3u) << seed;
            EXPECT_LE(end - start, 7u) << seed;
            pos = end;
            runs++;
        }
        EXPECT_GE(runs, 3) << seed;
    }
}

TEST_F(MessageQueueTest, VoiceDistortionMutesAndRestoresOverTime)
{
    set_comm(1);
    const int m = mission_message("$Name: V\n$Message: voice\n+Wave Name: long.wav\n");
    add(m, MESSAGE_PRIORITY_NORMAL);
    frame(10);
    ASSERT_EQ(playing(), std::vector<int>{m});
    const int sig = Playing_messages[0].wave;
    ASSERT_GT(snd_is_playing(sig), 0);
    const int row = Distort_row;
    auto gain = [&]() {
        ALfloat g = -1.0f;
        alGetSourcef(Ds_channels[ds_find_playing_channel(sig)].source_id, AL_GAIN, &g);
        return g;
    };
    // The first switch is due at once; then each after the row's fraction of
    // the voice's length.
    std::vector<int> muted;
    std::vector<float> gains;
    int next_ms = 0;
    for (int i = 0; i < 4; i++) {
        frame(next_ms);
        muted.push_back(Distort_muted);
        gains.push_back(gain());
        next_ms = (int)(Message_wave_duration * Distort_patterns[row][i]) + 1;
    }
    EXPECT_EQ(muted, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_FLOAT_EQ(gains[0], 0.0f);
    EXPECT_GT(gains[1], 0.0f);
    EXPECT_FLOAT_EQ(gains[2], 0.0f);
    // Just before the next switch nothing changes.
    frame((int)(Message_wave_duration * Distort_patterns[row][3]) - 20);
    EXPECT_EQ(Distort_muted, 0);

    // Intact communications: nothing changes.
    set_comm(2);
    frame(3000);
    EXPECT_EQ(Distort_muted, 0);
    // Scrambled messages distort as damage does.
    Messages_scrambled = 1;
    frame(10);
    EXPECT_EQ(Distort_muted, 1);
}

TEST_F(MessageQueueTest, CutInSilencesWhatPlaysAndKillAllFreesEverything)
{
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    add(B_ARRIVE, MESSAGE_PRIORITY_NORMAL);
    frame();
    frame();
    ASSERT_EQ((int)playing().size(), 2);
    EXPECT_GT(snd_is_playing(Playing_messages[0].wave), 0);
    EXPECT_GT(snd_is_playing(Playing_messages[1].wave), 0);
    const int first_sig = Playing_messages[0].wave;
    const int second_sig = Playing_messages[1].wave;

    // A high-priority message cuts in: both voices stop, and what waits
    // behind it stays queued.
    add(B_ENGAGE, MESSAGE_PRIORITY_HIGH);
    add(B_OOPS, MESSAGE_PRIORITY_LOW);
    frame();
    ASSERT_EQ(playing(), std::vector<int>{B_ENGAGE});
    EXPECT_EQ(snd_is_playing(first_sig), 0);
    EXPECT_EQ(snd_is_playing(second_sig), 0);
    EXPECT_EQ(queued(), std::vector<int>{B_OOPS});
    const anim *head = Message_avis[Messages[B_ENGAGE].avi_info].anim;
    ASSERT_NE(head, nullptr);
    // The talking-head gauge switched off before the level ends: the head
    // loaded while it was on is freed all the same (the next level start
    // forgets the pointers, and a streamed head holds its file open).
    Hud_settings.shown_mask_low &= ~(1u << TALKING_HEAD_GAUGE);
    message_kill_all();
    EXPECT_TRUE(playing().empty());
    for (int i = 0; i < Num_message_waves; i++) {
        EXPECT_EQ(Message_waves[i].num, -1);
    }
    for (int i = 0; i < Num_message_avis; i++) {
        EXPECT_EQ(Message_avis[i].anim, nullptr);
    }
    for (const anim *a = first_anim; a; a = a->next) {
        EXPECT_NE(a, head) << "the head is still loaded";
    }
}

}  // namespace
