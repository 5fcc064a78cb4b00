// The event-music machine against a recording stream layer and a small ship
// list: which pattern plays after which, as the mission reports arrivals,
// battle, goals and the player's death; and one slow run with the real stream
// layer and the bundled soundtrack.

#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"
#include "parse/parse_test_util.h"
#include "sexp/sexp.h"

#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "mission/missiongoals.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "support/object_world.h"

#include <chrono>
#include <map>
#include <thread>

namespace {

// A stream layer that records what the machine asks of it.
struct fake_stream {
    std::string code;  // the pattern code of the file
    bool open = true;
    bool playing = false;
    // Tests set this to 1 to stand for a stream that has passed its fade mark; playing it again
    // resets it to 0.
    int past = 0;
    uint samples = 0;
    // Starts at -1, so a mark of 0 set by the machine can be told from no mark at all.
    int fade_mark = -1;
};

// A handle is an index into this vector. Closing a stream keeps its slot, so handles stay valid
// until the vector is cleared; pointers and references into it last only until the next open.
std::vector<fake_stream> Fake;
// Plays, stops and closes in the order they happen. Tests clear it just before the step they
// check, then compare the whole list, so an unexpected extra call fails too.
std::vector<std::string> Calls;

// Cuts the name at its first dot: "NRML_1.ogg" gives "NRML_1". A name without a dot is kept whole.
std::string code_of(const char *file)
{
    std::string s = file;
    const size_t dot = s.find('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

int fake_open(const char *file, int type)
{
    // The fakes check their arguments on each call, so a test that looks at something else still
    // fails when the machine passes a wrong type, volume or flag.
    EXPECT_EQ(type, ASF_EVENTMUSIC);
    // Names that begin with "missing" stand for files that cannot be opened, and get the handle
    // -1.
    if (!strncmp(file, "missing", 7)) {
        return -1;
    }
    // Only the code is given; the other members take their defaults, so a new stream is open,
    // silent and without a fade mark.
    Fake.push_back({code_of(file)});
    return (int)Fake.size() - 1;
}

// Gives null for a handle outside the vector, such as -1. The query functions below answer for
// such a handle, while play, stop, close and the fade mark need a valid one.
fake_stream *fake(int h)
{
    return h >= 0 && h < (int)Fake.size() ? &Fake[h] : nullptr;
}

void fake_play(int h, float volume, int looping)
{
    EXPECT_FLOAT_EQ(volume, Event_music_volume);
    // The stream layer is not asked to loop: a pattern that repeats is played again by the
    // machine, and each repeat shows up as its own "play" in Calls.
    EXPECT_EQ(looping, 0);
    fake(h)->playing = true;
    // A replayed stream starts afresh. If the flag stayed at 1, a pattern that follows itself, as
    // NRML_1 does, would count as ended again in the very next frame.
    fake(h)->past = 0;
    fake(h)->samples = 0;
    Calls.push_back("play " + fake(h)->code);
}

void fake_stop(int h, int rewind, int paused)
{
    EXPECT_EQ(rewind, 1);
    EXPECT_EQ(paused, 0);
    // Stopping a silent stream leaves no record, so a "stop" in Calls means that something was
    // really cut off.
    if (fake(h)->playing) {
        Calls.push_back("stop " + fake(h)->code);
    }
    fake(h)->playing = false;
}

void fake_close(int h, int fade)
{
    fake(h)->open = false;
    fake(h)->playing = false;
    // The prefix keeps the fade argument visible: a faded close reads "fade-close NRML_1", a plain
    // one "close NRML_2".
    Calls.push_back((fade ? "fade-close " : "close ") + fake(h)->code);
}

void fake_close_all(int)
{
    Calls.push_back("close-all");
}

int fake_is_playing(int h)
{
    return fake(h) && fake(h)->playing ? 1 : 0;
}

// Paused is not modelled: a known stream answers 0, an unknown handle -1.
int fake_is_paused(int h)
{
    return fake(h) ? 0 : -1;
}

void fake_set_fade_mark(int h, int samples)
{
    fake(h)->fade_mark = samples;
}

uint fake_samples_read(int h)
{
    return fake(h) ? fake(h)->samples : 0;
}

int fake_past(int h)
{
    return fake(h) ? fake(h)->past : 0;
}

// Volume and stream type of each call, kept apart from Calls so that the exact lists compared
// there do not change.
std::vector<std::pair<float, int>> Volume_calls;

void fake_type_volume(float volume, int type)
{
    Volume_calls.push_back({volume, type});
}

int fake_initialized()
{
    return 1;
}

// A negative pattern, as in Current_pattern when nothing plays or in a follower that is not set,
// becomes "none", so tests can compare and print it as text. Other values must be valid indexes
// into Pattern_info.
const char *code(int pattern)
{
    return pattern >= 0 ? Pattern_info[pattern].code : "none";
}

// Puts the fakes under the machine, with one soundtrack, a ship list that holds just the player,
// and a ticker the tests move by hand. Time limits can thus be checked to the millisecond. Most of
// the state is global, so SetUp sets it and TearDown puts it back.
class EventMusic : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        // Filled by position, so the order here must be the order of the members in the table.
        Event_music_streams = {fake_open,        fake_play,          fake_stop,        fake_close,
                               fake_close_all,   fake_is_playing,    fake_is_paused,   fake_set_fade_mark,
                               fake_samples_read, fake_past,         fake_type_volume, fake_initialized};
        Fake.clear();
        Calls.clear();
        Volume_calls.clear();
        iff_init();
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with a team of -1.
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
        // The ship classes are global and outlast the test; the count and both flag words are
        // saved here for TearDown.
        old_class_count_ = Num_ship_classes;
        Num_ship_classes = 2;
        old_classes_[0] = Ship_classes[0].flags;
        old_classes_[1] = Ship_classes[1].flags;
        Ship_classes[0].flags = 0;
        // Class 0 is an ordinary ship and class 1 is cargo; the ship_class argument of add_ship
        // chooses between them.
        Ship_classes[1].flags = SCF_CARGO;
        // An empty ring: the head points to itself both ways, so linking and unlinking need no
        // case for null.
        Ship_obj_list.next = Ship_obj_list.prev = &Ship_obj_list;

        // The player, at full hull.
        const int objnum = add_ship(0, friendly_);
        // The player is ship 0, which is why the tests number the other ships from 1.
        player_obj = &obj_array[objnum];
        Player_ship = &Ships[0];
        set_hull(1.0f);

        Mission_info.game_type = MISSION_TYPE_SINGLE;
        // One primary goal, already complete.
        Num_goals = 1;
        Mission_goals[0].type = GOAL_TYPE_PRIMARY;
        // With its one primary goal complete, the mission counts as won from the start; the
        // periodic victory check finds this as soon as it runs.
        Mission_goals[0].status = GOAL_COMPLETE;
        Cmdline_nomusic = 0;
        // Set directly instead of through event_music_init, because the soundtrack comes from
        // set_soundtrack and not from a table.
        Event_music_inited = 1;
        Event_music_enabled = 1;
        Event_music_level_inited = 0;
        Event_music_begun = 0;
        Event_music_battle_on = 0;
        Event_music_start_time = 0;
        Current_pattern = -1;
        Event_music_volume = 0.5f;
        set_soundtrack(0);
    }

    void TearDown() override
    {
        Event_music_level_inited = 0;
        Event_music_inited = 0;
        Event_music_enabled = 1;
        Num_soundtracks = 0;
        Current_soundtrack = -1;
        Num_goals = 0;
        Mission_info.game_type = 0;
        Num_ship_classes = old_class_count_;
        Ship_classes[0].flags = old_classes_[0];
        Ship_classes[1].flags = old_classes_[1];
        // The linked nodes are members of this fixture and go away with it, so the global list
        // must not keep pointing at them.
        Ship_obj_list.next = Ship_obj_list.prev = &Ship_obj_list;
        // Takes the fakes out of the stream table, so that tests which run later in the same
        // process do not call them.
        event_music_use_audio_streams();
        ObjectWorld::TearDown();
    }

    // One soundtrack; each pattern's file is its code (absent ones "none")
    // with three measures of 1000 samples.
    void set_soundtrack(int flags, const std::vector<int> &absent = {})
    {
        Num_soundtracks = 1;
        soundtrack_entry &st = Soundtracks[0];
        // Clears whatever an earlier call left, so that each field not set below is 0.
        memset(&st, 0, sizeof(st));
        SAFE_STRCPY(st.name, "Test");
        st.flags = flags;
        st.num_patterns = MAX_PATTERNS;
        for (int p = 0; p < MAX_PATTERNS; p++) {
            const bool gone = std::find(absent.begin(), absent.end(), p) != absent.end();
            snprintf(st.pattern_fnames[p], sizeof(st.pattern_fnames[p]), "%s.ogg", gone ? "none" : code(p));
            // Three measures of 1000 samples put the end of each pattern at sample 3000, with
            // boundaries at 1000 and 2000.
            Pattern_num_measures[0][p] = 3.0f;
            Pattern_samples_per_measure[0][p] = 1000;
        }
        Current_soundtrack = 0;
    }

    // Appends the ship at the tail of the list and returns its object number. The node comes from
    // nodes_, so shipnum must be below 8, and a number must not be added twice while it is still
    // linked.
    int add_ship(int shipnum, int team, int ship_class = 0)
    {
        const int objnum = make_ship(shipnum);
        Ships[shipnum].team = team;
        Ships[shipnum].flags = 0;
        Ships[shipnum].ship_class = ship_class;
        ship_obj &node = nodes_[shipnum];
        node.objnum = objnum;
        node.flags = 1;
        node.next = &Ship_obj_list;
        // The old tail is read before the head's prev moves on to the new node; in the other order
        // the old tail would be lost.
        node.prev = Ship_obj_list.prev;
        Ship_obj_list.prev->next = &node;
        Ship_obj_list.prev = &node;
        return objnum;
    }

    void add_hostile(int shipnum = 1, int ship_class = 0) { add_ship(shipnum, hostile_, ship_class); }

    // Takes the ship out of the list but leaves its object and its Ships entry in place. That is
    // enough for the machine to stop counting it as a hostile.
    void remove_ship(int shipnum)
    {
        ship_obj &node = nodes_[shipnum];
        node.prev->next = node.next;
        node.next->prev = node.prev;
    }

    // The maximum is fixed at 100, so set_hull(0.7f) leaves 70 of 100 points.
    void set_hull(float fraction)
    {
        Ships[0].ship_max_hull_strength = 100.0f;
        player_obj->hull_strength = 100.0f * fraction;
    }

    int ticker() const { return timestamp_now(); }
    void advance(int ms) { timestamp_set_ticker(timestamp_now() + ms); }

    // The music switched off with the level still set up: the pattern that
    // plays stops and nothing is current.
    void music_off_in_level()
    {
        // The stop comes first, while the music is still on; with the flag already cleared, events
        // can answer -1 and do nothing.
        event_music_player_respawn_as_observer();
        Event_music_enabled = 0;
        ASSERT_EQ(Current_pattern, -1);
    }

    // The level set up and started, the first pattern begun at ticker 2000.
    void start_level()
    {
        // Below 2000, so the first pattern is scheduled for 2000 and the frame at exactly 2000
        // plays it. The ticker is set back on each call, so a second level in the same test starts
        // from the same time.
        timestamp_set_ticker(1000);
        event_music_level_init(-1);
        ASSERT_EQ(Event_music_level_inited, 1);
        event_music_level_start();
        timestamp_set_ticker(2000);
        event_music_do_frame();
        // Drops the "play" of the first pattern, so that tests see only what follows.
        Calls.clear();
    }

    // The pattern must have been opened. The reference lasts until another stream is opened, so it
    // is fetched anew for each use.
    fake_stream &stream_of(int pattern) { return Fake[Patterns[pattern].handle]; }

    // The current pattern's stream passes its fade mark; one frame.
    void pattern_ends()
    {
        // Guards the index below: with nothing current, the pattern would be -1.
        ASSERT_GE(Current_pattern, 0);
        // The stream is still marked as playing, as a real one is while it fades out under the
        // next pattern. A stream that has stopped is a different case, tested on its own.
        stream_of(Current_pattern).past = 1;
        event_music_do_frame();
    }

    std::string current() const { return code(Current_pattern); }
    std::string next_of(int pattern) const { return code(Patterns[pattern].next); }

    int friendly_ = -1;
    int hostile_ = -1;
    int old_class_count_ = 0;
    uint old_classes_[2] = {0, 0};
    // The links for Ship_obj_list, indexed by ship number.
    ship_obj nodes_[8];
};

TEST_F(EventMusic, FirstPatternStartsAtTicker2000)
{
    timestamp_set_ticker(500);
    event_music_level_init(-1);
    EXPECT_EQ(Fake.size(), (size_t)MAX_PATTERNS);
    EXPECT_EQ(Current_pattern, -1);
    event_music_level_start();
    EXPECT_EQ(current(), "NRML_1");
    EXPECT_EQ(Event_music_start_time, 2000);
    // One millisecond before the start time nothing may play yet.
    timestamp_set_ticker(1999);
    event_music_do_frame();
    EXPECT_TRUE(Calls.empty());
    timestamp_set_ticker(2000);
    event_music_do_frame();
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});
    // Three measures of 1000 samples: the mark is set at the pattern's end.
    EXPECT_EQ(stream_of(SONG_NRML_1).fade_mark, 3000);
    EXPECT_EQ(Event_music_begun, 1);

    // Entered later than two seconds into the level: the first frame plays.
    event_music_level_close();
    // The close left Event_music_enabled at 0, yet the play expected below shows that setting the
    // level up and starting it is enough to bring the music back.
    event_music_level_init(-1);
    Calls.clear();
    timestamp_set_ticker(9000);
    event_music_level_start();
    event_music_do_frame();
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});
}

TEST_F(EventMusic, NormalCycles)
{
    start_level();
    // Without the old-cycle flag NRML_1 is its own follower, so its end gives a second play of the
    // same file.
    pattern_ends();
    EXPECT_EQ(current(), "NRML_1");
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});

    event_music_level_close();
    // Changed between close and start, because the level's set-up opens the files the soundtrack
    // names at that moment.
    set_soundtrack(SOUNDTRACK_OLD_CYCLE);
    start_level();
    std::vector<std::string> seen;
    for (int i = 0; i < 4; i++) {
        pattern_ends();
        seen.push_back(current());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"NRML_2", "NRML_1", "NRML_2", "NRML_1"}));
    // Without NRML_2 the old cycle stays on NRML_1.
    event_music_level_close();
    set_soundtrack(SOUNDTRACK_OLD_CYCLE, {SONG_NRML_2});
    start_level();
    pattern_ends();
    EXPECT_EQ(current(), "NRML_1");
}

TEST_F(EventMusic, ForcedChangeWaitsForTheNextMeasure)
{
    start_level();
    // Battle start returns 0 with or without a hostile, so Event_music_battle_on is what shows
    // that a battle really began.
    add_hostile();
    EXPECT_EQ(event_music_battle_start(), 0);
    EXPECT_EQ(Event_music_battle_on, 1);
    // The change is only pending here: the follower is set, but NRML_1 plays on until its fade
    // mark.
    EXPECT_EQ(next_of(SONG_NRML_1), "BTTL_1");
    // In the second measure: the fade mark moves to its end.
    stream_of(SONG_NRML_1).samples = 1500;
    event_music_do_frame();
    // 1500 samples hold one whole measure of 1000, so the next boundary is 2 x 1000 = 2000, down
    // from the 3000 set at the start.
    EXPECT_EQ(stream_of(SONG_NRML_1).fade_mark, 2000);
    // Cleared once the mark has moved, so that later frames do not push the mark on to yet another
    // measure.
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 0);
    // No repeats are left, so the old pattern cannot play again in front of the forced one.
    EXPECT_EQ(Patterns[SONG_NRML_1].loop_for, 0);
    EXPECT_EQ(current(), "NRML_1");
    pattern_ends();
    EXPECT_EQ(current(), "BTTL_1");
    EXPECT_EQ(Calls, std::vector<std::string>{"play BTTL_1"});
    // The old pattern's follower is back to its default.
    EXPECT_EQ(next_of(SONG_NRML_1), "NRML_1");
    // Battle music cycles 1, 2, 3, 1.
    std::vector<std::string> seen;
    for (int i = 0; i < 3; i++) {
        pattern_ends();
        seen.push_back(current());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"BTTL_2", "BTTL_3", "BTTL_1"}));
    // Battle already on: 0, nothing changes.
    EXPECT_EQ(event_music_battle_start(), 0);
}

TEST_F(EventMusic, PatternWithoutSamplesPerMeasurePlaysToItsEnd)
{
    Pattern_samples_per_measure[0][SONG_NRML_1] = 0;  // a line with two fields
    start_level();
    add_hostile();
    event_music_battle_start();
    stream_of(SONG_NRML_1).samples = 1500;
    event_music_do_frame();
    // Three measures of 0 samples give 0; the fake's initial -1 would mean that no mark was set.
    EXPECT_EQ(stream_of(SONG_NRML_1).fade_mark, 0);
    // With no measure length there is no boundary to move the mark to, so the request stays
    // pending and is met when the stream itself reports its end.
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 1);
    pattern_ends();
    EXPECT_EQ(current(), "BTTL_1");
}

TEST_F(EventMusic, StreamThatStopsReplaysWhileLoopForLasts)
{
    start_level();
    Patterns[SONG_NRML_1].loop_for = 2;
    // Stopped with the past flag still 0: the stream ran out without reporting its fade mark.
    stream_of(SONG_NRML_1).playing = false;
    event_music_do_frame();
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});
    EXPECT_EQ(Patterns[SONG_NRML_1].loop_for, 1);
    stream_of(SONG_NRML_1).playing = false;
    Calls.clear();
    event_music_do_frame();
    // loop_for ran out: the next pattern (NRML_1 again, at its default count).
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});
    // The second stop uses up the last repeat, and the 1 here is the default count given back when
    // NRML_1 starts as its own follower; without that it would be 0.
    EXPECT_EQ(Patterns[SONG_NRML_1].loop_for, 1);
}

// One row of the arrival table: the state before a hostile arrives, then the stinger expected next
// and the pattern expected after the stinger.
struct arrival_case {
    int battle_on;
    int playing;  // current pattern
    float hull;
    const char *stinger;
    const char *after;
};

TEST_F(EventMusic, HostileArrivalsPickTheirStingerAndFollower)
{
    // With battle off the hull decides the follower: BTTL_1 at full hull, BTTL_2 at half. With
    // battle on, the pattern being played decides it: the stinger leads on to the next one in the
    // cycle, so BTTL_2 gives BTTL_3, and BTTL_3 gives BTTL_1.
    const arrival_case cases[] = {
        {0, SONG_NRML_1, 1.0f, "EARV_1", "BTTL_1"},
        {0, SONG_NRML_1, 0.5f, "EARV_1", "BTTL_2"},
        {1, SONG_BTTL_1, 0.8f, "EARV_2", "BTTL_2"},
        {1, SONG_BTTL_2, 0.8f, "EARV_2", "BTTL_3"},
        {1, SONG_BTTL_3, 0.8f, "EARV_2", "BTTL_1"},
        {1, SONG_BTTL_1, 0.5f, "EARV_2", "BTTL_2"},
        {1, SONG_BTTL_2, 0.5f, "EARV_2", "BTTL_3"},
    };
    for (const arrival_case &c : cases) {
        SCOPED_TRACE(std::string(code(c.playing)) + " hull " + std::to_string(c.hull));
        event_music_level_close();
        // Cleared after the close, not before, because closing goes through handles that index
        // this vector.
        Fake.clear();
        start_level();
        // Set by hand to reach the row's state without playing up to it. Its stream exists, since
        // the set-up opened each pattern.
        Current_pattern = c.playing;
        Event_music_battle_on = c.battle_on;
        set_hull(c.hull);
        event_music_arrival(hostile_);
        EXPECT_EQ(next_of(c.playing), c.stinger);
        EXPECT_EQ(Num_enemy_arrivals, 1);
        // A second arrival while the change is pending is ignored.
        event_music_arrival(hostile_);
        EXPECT_EQ(Num_enemy_arrivals, 1);
        // The stinger plays at the change, then its follower.
        pattern_ends();
        EXPECT_EQ(current(), c.stinger);
        pattern_ends();
        EXPECT_EQ(current(), c.after);
    }
}

TEST_F(EventMusic, HostileArrivalIgnoredDuringDeathVictoryAndItsOwnStinger)
{
    for (int playing : {SONG_EARV_1, SONG_DEAD_1, SONG_VICT_1}) {
        SCOPED_TRACE(code(playing));
        event_music_level_close();
        start_level();
        Current_pattern = playing;
        event_music_arrival(hostile_);
        // Neither scored nor acted on: the count stays at 0 and no change is pending.
        EXPECT_EQ(Num_enemy_arrivals, 0);
        EXPECT_EQ(Patterns[playing].force_pattern, 0);
    }
}

TEST_F(EventMusic, FriendlyArrivalsOverlayOrSwitchOncePerFiveSeconds)
{
    // With the overlay flag the ally stinger sounds over the music.
    set_soundtrack(SOUNDTRACK_ALLIED_OVERLAY);
    start_level();
    advance(10);
    event_music_arrival(friendly_);
    // The stinger is played on its own stream, while the current pattern and its follower stay as
    // they were.
    EXPECT_EQ(Calls, std::vector<std::string>{"play AARV_1"});
    EXPECT_EQ(current(), "NRML_1");
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 0);
    EXPECT_EQ(Num_friendly_arrivals, 1);
    // Within five seconds: not scored.
    advance(4999);
    // The return value is 0 for a skipped arrival as well, so the count is what tells them apart:
    // 4999 ms after the first it stays at 1, one millisecond later it becomes 2.
    EXPECT_EQ(event_music_friendly_arrival(), 0);
    EXPECT_EQ(Num_friendly_arrivals, 1);
    advance(1);
    EXPECT_EQ(event_music_friendly_arrival(), 0);
    EXPECT_EQ(Num_friendly_arrivals, 2);

    // Without it the music switches to the stinger; in battle AARV_2.
    event_music_level_close();
    set_soundtrack(0);
    start_level();
    advance(10);
    event_music_arrival(friendly_);
    EXPECT_EQ(next_of(SONG_NRML_1), "AARV_1");
    pattern_ends();
    EXPECT_EQ(current(), "AARV_1");
    pattern_ends();
    EXPECT_EQ(current(), "NRML_1");
    Event_music_battle_on = 1;
    // Moves past the five seconds since the last arrival; otherwise this one would be skipped.
    advance(5000);
    event_music_arrival(friendly_);
    EXPECT_EQ(next_of(SONG_NRML_1), "AARV_2");
}

TEST_F(EventMusic, BattleEndsFifteenSecondsAfterTheLastHostile)
{
    start_level();
    add_hostile();
    event_music_battle_start();
    pattern_ends();
    ASSERT_EQ(current(), "BTTL_1");
    Victory_played = 1;  // keeps the victory check out of this
    remove_ship(1);
    // Kept going by the destroyed ship's notice.
    advance(10000);
    // The ticker is at 12000 here, so the battle may end at 12000 + 15000 = 27000. The frame at
    // 26999 still has it on, the one at 27000 ends it.
    event_music_hostile_ship_destroyed();
    advance(14999);
    event_music_do_frame();
    EXPECT_EQ(Event_music_battle_on, 1);
    advance(1);
    event_music_do_frame();
    EXPECT_EQ(Event_music_battle_on, 0);
    // Ending the battle is a change like any other: BTTL_1 stays current until its mark is passed.
    EXPECT_EQ(next_of(SONG_BTTL_1), "NRML_1");
    pattern_ends();
    EXPECT_EQ(current(), "NRML_1");
}

TEST_F(EventMusic, HostilesThatDoNotCount)
{
    start_level();
    // Cargo, a dying ship, a ship hidden from sensors: no battle.
    add_hostile(1, 1);
    add_ship(2, hostile_);
    Ships[2].flags = SHIP_DYING;
    add_ship(3, hostile_);
    Ships[3].flags = SHIP_HIDDEN_FROM_SENSORS;
    add_ship(4, friendly_);
    // The 0 does not tell whether ships were counted; the flag checked next does.
    EXPECT_EQ(event_music_battle_start(), 0);
    EXPECT_EQ(Event_music_battle_on, 0);
    // An ordinary hostile among the same ships does start the battle, so the others were passed
    // over one by one and did not end the search.
    add_hostile(5);
    EXPECT_EQ(event_music_battle_start(), 0);
    EXPECT_EQ(Event_music_battle_on, 1);
}

TEST_F(EventMusic, VictoryOncePerLevel)
{
    start_level();
    Num_goals = 1;
    EXPECT_EQ(event_music_goal_completed(), 0);
    EXPECT_EQ(next_of(SONG_NRML_1), "VICT_1");
    EXPECT_EQ(next_of(SONG_VICT_1), "VICT_2");
    // Marks VICT_2 as used for this level; both the goal event and the periodic check respect it.
    EXPECT_EQ(Victory_played, 1);
    pattern_ends();
    EXPECT_EQ(current(), "VICT_1");
    pattern_ends();
    EXPECT_EQ(current(), "VICT_2");
    pattern_ends();
    EXPECT_EQ(current(), "NRML_1");
    // A second goal: VICT_1 and then normal music, no second VICT_2.
    event_music_goal_completed();
    EXPECT_EQ(next_of(SONG_VICT_1), "NRML_1");

    // The periodic check finds the goals complete: VICT_2 once.
    event_music_level_close();
    start_level();
    // Fifteen seconds after the first pattern began the periodic check is due. No goal event is
    // sent here, so VICT_2 comes from the check alone and without VICT_1 before it.
    advance(15000);
    event_music_do_frame();
    EXPECT_EQ(next_of(SONG_NRML_1), "VICT_2");
    EXPECT_EQ(Victory_played, 1);
    pattern_ends();
    EXPECT_EQ(current(), "VICT_2");
    pattern_ends();
    advance(15000);
    event_music_do_frame();
    // The check is due again and the goals are still complete, but with Victory_played set NRML_1
    // keeps its default follower.
    EXPECT_EQ(next_of(SONG_NRML_1), "NRML_1");

    // With a hostile about the victory pattern leads back to battle.
    event_music_level_close();
    start_level();
    add_hostile();
    event_music_goal_completed();
    EXPECT_EQ(next_of(SONG_VICT_1), "BTTL_1");
    // The full victory has not been used up: with a hostile still there, only VICT_1 is played.
    EXPECT_EQ(Victory_played, 0);
}

TEST_F(EventMusic, GoalFailedWithAndWithoutFailurePattern)
{
    set_soundtrack(0, {SONG_FAIL_1});
    start_level();
    Event_music_battle_on = 1;
    EXPECT_EQ(event_music_goal_failed(), 0);
    // Without a FAIL_1 file the call still returns 0, but it leaves the music and the battle flag
    // alone.
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 0);
    EXPECT_EQ(Event_music_battle_on, 1);

    event_music_level_close();
    set_soundtrack(0);
    start_level();
    Event_music_battle_on = 1;
    EXPECT_EQ(event_music_goal_failed(), 0);
    EXPECT_EQ(next_of(SONG_NRML_1), "NRML_1");
    // The follower is the same as the default one, so this flag is what shows that a change was
    // asked for.
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 1);
    EXPECT_EQ(Event_music_battle_on, 0);
    add_hostile();
    // Put back by hand, so that the BTTL_1 expected below can only come from the second call.
    Patterns[SONG_NRML_1].next = SONG_NRML_1;
    EXPECT_EQ(event_music_goal_failed(), 0);
    EXPECT_EQ(next_of(SONG_NRML_1), "BTTL_1");
}

TEST_F(EventMusic, DeathThenSilence)
{
    start_level();
    EXPECT_EQ(event_music_player_death(), 0);
    EXPECT_EQ(next_of(SONG_NRML_1), "DEAD_1");
    // In the first measure, so the next frame moves the mark to 1000 and death music does not wait
    // for the pattern's end.
    stream_of(SONG_NRML_1).samples = 100;
    event_music_do_frame();
    pattern_ends();
    EXPECT_EQ(current(), "DEAD_1");
    Calls.clear();
    // DEAD_1 has no follower: it stays current and nothing more plays.
    pattern_ends();
    // Both ways in which a pattern can end are tried on DEAD_1: first the passed mark, then a
    // stream that has simply stopped.
    stream_of(SONG_DEAD_1).playing = false;
    stream_of(SONG_DEAD_1).past = 0;
    for (int i = 0; i < 5; i++) {
        event_music_do_frame();
    }
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(current(), "DEAD_1");
    // Events change nothing now.
    event_music_arrival(hostile_);
    EXPECT_EQ(Num_enemy_arrivals, 0);
    EXPECT_EQ(event_music_goal_failed(), 0);
    EXPECT_EQ(Patterns[SONG_DEAD_1].force_pattern, 0);
}

TEST_F(EventMusic, RespawnAndObserver)
{
    start_level();
    Event_music_battle_on = 1;
    EXPECT_EQ(event_music_player_respawn(), 0);
    EXPECT_EQ(Event_music_battle_on, 0);
    EXPECT_EQ(next_of(SONG_NRML_1), "NRML_1");
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 1);
    EXPECT_EQ(event_music_player_respawn_as_observer(), 0);
    // One stop and no play: an observer gets silence, whereas the respawn before it asked for
    // normal music.
    EXPECT_EQ(Calls, std::vector<std::string>{"stop NRML_1"});
    EXPECT_EQ(Current_pattern, -1);
}

TEST_F(EventMusic, SwitchedOnInTheLevelItResumes150msLater)
{
    start_level();
    music_off_in_level();
    // Off: events answer -1.
    EXPECT_EQ(event_music_goal_completed(), -1);
    Calls.clear();
    event_music_enable();
    EXPECT_EQ(Event_music_enabled, 1);
    EXPECT_EQ(current(), "NRML_1");
    // Enabling sets the start 150 ms ahead of the ticker, so one millisecond less must still be
    // silent.
    advance(149);
    event_music_do_frame();
    EXPECT_TRUE(Calls.empty());
    advance(1);
    event_music_do_frame();
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});

    // In battle with a hostile about: battle music.
    music_off_in_level();
    // Set by hand, as a battle that was on when the music was switched off.
    Event_music_battle_on = 1;
    add_hostile();
    Calls.clear();
    event_music_enable();
    EXPECT_EQ(current(), "BTTL_1");
    advance(150);
    event_music_do_frame();
    EXPECT_EQ(Calls, std::vector<std::string>{"play BTTL_1"});
    // In battle without one: normal music, battle off.
    music_off_in_level();
    // Battle is still flagged as on, but the list now holds no hostile; enabling has to look at
    // the ships and not trust the flag alone.
    remove_ship(1);
    event_music_enable();
    EXPECT_EQ(current(), "NRML_1");
    EXPECT_EQ(Event_music_battle_on, 0);
}

// The options screen closes the music for the level at volume 0; turned up
// again during the mission, the level's music is set up anew and plays.
TEST_F(EventMusic, SwitchedOnAfterTheLevelClosedItIsSetUpAndPlays)
{
    start_level();
    event_music_level_close();
    ASSERT_EQ(Event_music_enabled, 0);
    const int saved_mode = game_mode;
    // This flag decides what enabling does when no level is set up: in a mission it sets the level
    // up at once, outside one it only turns the music on.
    game_mode |= GM_IN_MISSION;
    Calls.clear();
    event_music_enable();
    EXPECT_EQ(Event_music_enabled, 1);
    EXPECT_EQ(Event_music_level_inited, 1);
    EXPECT_EQ(current(), "NRML_1");
    // Past the first pattern's start: the next frame plays it.
    event_music_do_frame();
    EXPECT_EQ(Calls, std::vector<std::string>{"play NRML_1"});
    game_mode = saved_mode;
}

// Turned up in the menus after a mission, the music opens nothing: the next
// mission's set-up opens its own soundtrack, not the last mission's.
TEST_F(EventMusic, SwitchedOnBetweenMissionsTheNextMissionPlaysItsOwnSoundtrack)
{
    Num_soundtracks = 2;
    Soundtracks[1] = Soundtracks[0];
    SAFE_STRCPY(Soundtracks[1].name, "Second");
    for (int p = 0; p < MAX_PATTERNS; p++) {
        // The file names differ from those of the first soundtrack, so a stream's code tells which
        // soundtrack it was opened from.
        snprintf(Soundtracks[1].pattern_fnames[p], sizeof(Soundtracks[1].pattern_fnames[p]), "second%d.ogg", p);
    }
    start_level();
    event_music_level_close();
    const int saved_mode = game_mode;
    game_mode &= ~GM_IN_MISSION;
    event_music_enable();
    EXPECT_EQ(Event_music_enabled, 1);
    EXPECT_EQ(Event_music_level_inited, 0) << "streams opened outside a mission";

    // The next mission names the second soundtrack.
    Current_soundtrack = 1;
    event_music_level_init(-1);
    ASSERT_EQ(Event_music_level_inited, 1);
    // The fake cuts the extension, so the code is "second" followed by the pattern number; a
    // stream left over from the first soundtrack would read "NRML_1".
    EXPECT_EQ(stream_of(SONG_NRML_1).code, "second" + std::to_string(SONG_NRML_1));
    game_mode = saved_mode;
}

TEST_F(EventMusic, BattleLoopsOnBattle1WithoutBattle2And3)
{
    set_soundtrack(0, {SONG_BTTL_2, SONG_BTTL_3});
    start_level();
    add_hostile();
    event_music_battle_start();
    pattern_ends();
    std::vector<std::string> seen;
    for (int i = 0; i < 3; i++) {
        pattern_ends();
        seen.push_back(current());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"BTTL_1", "BTTL_1", "BTTL_1"}));
}

TEST_F(EventMusic, Battle3LeadsToBattle2WhenTheHullIsLow)
{
    start_level();
    Current_pattern = SONG_BTTL_3;
    set_hull(0.7f);
    pattern_ends();
    // Battle music normally goes from BTTL_3 back to BTTL_1. At 0.7 of the hull it goes to BTTL_2
    // instead and at 0.9 it does not, so the limit lies between the two.
    EXPECT_EQ(current(), "BTTL_2");
    Current_pattern = SONG_BTTL_3;
    set_hull(0.9f);
    pattern_ends();
    EXPECT_EQ(current(), "BTTL_1");
}

TEST_F(EventMusic, TrainingMissionsIgnoreArrivalsBattleAndGoals)
{
    // Set before the level starts, so that set-up, start and events all see a training mission.
    // The first pattern still plays; only the events are ignored.
    Mission_info.game_type = MISSION_TYPE_TRAINING;
    start_level();
    add_hostile();
    advance(10);
    event_music_arrival(hostile_);
    event_music_arrival(friendly_);
    EXPECT_EQ(event_music_battle_start(), -1);
    EXPECT_EQ(event_music_goal_completed(), -1);
    EXPECT_EQ(event_music_goal_failed(), -1);
    EXPECT_EQ(Num_enemy_arrivals, 0);
    EXPECT_EQ(Num_friendly_arrivals, 0);
    EXPECT_EQ(Event_music_battle_on, 0);
    EXPECT_EQ(Patterns[SONG_NRML_1].force_pattern, 0);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(EventMusic, LevelCloseFadesTheCurrentPatternAndClosesTheRest)
{
    start_level();
    event_music_level_close();
    // One record for each pattern, in pattern order, with only the current one faded.
    ASSERT_EQ(Calls.size(), (size_t)MAX_PATTERNS);
    EXPECT_EQ(Calls[0], "fade-close NRML_1");
    EXPECT_EQ(Calls[1], "close NRML_2");
    EXPECT_EQ(Current_pattern, -1);
    EXPECT_EQ(Event_music_level_inited, 0);
    EXPECT_EQ(Event_music_enabled, 0);
    // Not set up: events answer -1.
    EXPECT_EQ(event_music_battle_start(), 0);  // no hostile: 0 before anything
    add_hostile();
    // With a hostile in the list the call gets as far as the set-up check, which answers -1.
    EXPECT_EQ(event_music_battle_start(), -1);
    EXPECT_EQ(event_music_next_soundtrack(1), -1);
}

TEST_F(EventMusic, NoOpenablePatternLeavesTheLevelNotSetUp)
{
    for (int p = 0; p < MAX_PATTERNS; p++) {
        // The fake refuses each of these names, so the set-up ends without a single open stream.
        snprintf(Soundtracks[0].pattern_fnames[p], 32, "missing%d.ogg", p);
    }
    event_music_level_init(-1);
    EXPECT_EQ(Event_music_level_inited, 0);
    EXPECT_EQ(event_music_goal_completed(), -1);
}

TEST_F(EventMusic, SoundtrackChangeStepAndTexts)
{
    Num_soundtracks = 2;
    Soundtracks[1] = Soundtracks[0];
    SAFE_STRCPY(Soundtracks[1].name, "Second");
    start_level();
    char text[64];
    event_music_get_soundtrack_name(text, sizeof(text));
    EXPECT_STREQ(text, "Test");
    EXPECT_EQ(Current_pattern, SONG_NRML_1);

    // The soundtrack is found whatever the case of its name: "second" selects "Second".
    event_music_change_soundtrack("second");
    EXPECT_EQ(Current_soundtrack, 1);
    EXPECT_EQ(current(), "NRML_1");
    // The return value is the new index. With two soundtracks, one step on from 1 wraps round to
    // 0.
    EXPECT_EQ(event_music_next_soundtrack(1), 0);
    // Back from 0: -1 keeps the soundtrack and starts nothing.
    EXPECT_EQ(event_music_next_soundtrack(-1), 0);
    EXPECT_EQ(Current_pattern, -1);
    event_music_level_close();
    event_music_get_soundtrack_name(text, sizeof(text));
    EXPECT_STREQ(text, "Event music is not playing");

    event_music_set_volume(0.3f);
    ASSERT_EQ(Volume_calls.size(), 1u);
    EXPECT_FLOAT_EQ(Volume_calls[0].first, 0.3f);
    EXPECT_EQ(Volume_calls[0].second, ASF_EVENTMUSIC);
    // The new volume goes to the stream layer only; the machine's own setting keeps the 0.5 from
    // SetUp.
    EXPECT_FLOAT_EQ(Event_music_volume, 0.5f);
}

// The mission's "change-soundtrack" operator switches through the same step.
TEST_F(EventMusic, TheMissionLanguageSwitchesTheSoundtrackByName)
{
    Num_soundtracks = 2;
    Soundtracks[1] = Soundtracks[0];
    SAFE_STRCPY(Soundtracks[1].name, "Second");
    start_level();
    sexp_init();
    parsetest::start_parse("( change-soundtrack \"second\" )");
    const int node = sexp_parse_from_text();
    ASSERT_GE(node, 0);
    // Evaluating the operator gives 1, and the switch has already happened by the time it returns.
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_EQ(Current_soundtrack, 1);
    EXPECT_EQ(current(), "NRML_1");
    event_music_level_close();
}

// The real stream layer on OpenAL's null output with the bundled soundtrack:
// a forced change cuts NRML_1 at the end of its first measure and BTTL_1
// follows, well before NRML_1's own end would have started it.
class EventMusicStreams : public sndtest::SoundTree {
protected:
    void SetUp() override
    {
        // The music files and the table are copied before the base class sets up, so the game tree
        // is complete when the sound system starts on it.
        std::filesystem::create_directories(game() + "/data/music");
        // Just the two patterns that run_until_battle needs get a file.
        for (const char *file : {"m1_nrml1.ogg", "m1_bttl1.ogg"}) {
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/music/" + file,
                                       game() + "/data/music/" + file);
        }
        std::filesystem::create_directories(game() + "/data/tables");
        std::filesystem::copy_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/music.tbl",
                                   game() + "/data/tables/music.tbl");
        sndtest::SoundTree::SetUp();
        event_music_use_audio_streams();
        Cmdline_nomusic = 0;
        // Closed first, so that the init starts from nothing and reads the table copied above.
        event_music_close();
        event_music_init();
        Mission_info.game_type = MISSION_TYPE_SINGLE;
        Event_music_enabled = 1;
        Event_music_level_inited = 0;
        Event_music_begun = 0;
        Event_music_battle_on = 0;
    }

    void TearDown() override
    {
        // Taken down from the top: the level's streams, then the music tables, then the stream
        // layer they play through, and the game tree last.
        event_music_level_close();
        event_music_close();
        Event_music_enabled = 1;
        audio_stream_shutdown();
        sndtest::SoundTree::TearDown();
    }

    // Frames every 20 ms until BTTL_1 is current; the milliseconds from the
    // start of NRML_1, or -1.
    int run_until_battle(bool force)
    {
        event_music_set_soundtrack("Outpost");
        event_music_level_init(-1);
        if (!Event_music_level_inited) {
            // The negative codes tell the failures apart: -2 when the level was not set up, -3
            // when NRML_1 did not start. The callers ask for a value above 0, so a failed run
            // prints its code.
            return -2;
        }
        event_music_level_start();
        timestamp_set_ticker(2000);
        event_music_do_frame();
        if (Current_pattern != SONG_NRML_1 || !audio_stream_is_playing(Patterns[SONG_NRML_1].handle)) {
            return -3;
        }
        // Real time and not the game's ticker, because the stream layer plays at its own pace.
        const auto start = std::chrono::steady_clock::now();
        // Set directly, so that neither a hostile nor a battle is needed. The force flag alone
        // decides between the next measure and the pattern's end.
        Patterns[SONG_NRML_1].next = SONG_BTTL_1;
        Patterns[SONG_NRML_1].force_pattern = force ? 1 : 0;
        // 400 frames of 20 ms give up after about 8 seconds.
        for (int i = 0; i < 400; i++) {
            event_music_do_frame();
            if (Current_pattern == SONG_BTTL_1) {
                return (int)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   start)
                    .count();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

TEST_F(EventMusicStreams, ForcedChangeFollowsAtTheMeasureBoundary)
{
    ASSERT_EQ(Num_soundtracks, 1);
    const int forced = run_until_battle(true);
    // The mark moved to the end of the first measure (22050 samples): the
    // past-mark flag rises 2 s after the reader passed it.
    ASSERT_GT(forced, 0);
    // The 2 s less 100 ms of slack; the upper limit leaves a second for reading and for the 20 ms
    // steps.
    EXPECT_GE(forced, 1900);
    EXPECT_LE(forced, 3000);
    EXPECT_EQ(audio_stream_is_playing(Patterns[SONG_BTTL_1].handle), 1);
    // NRML_1 fades out under it and stops.
    const int old = Patterns[SONG_NRML_1].handle;
    // Waits up to about 4 seconds without running any frames, so the fade and the stop must come
    // from the stream layer itself.
    for (int i = 0; i < 200 && audio_stream_is_playing(old); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(audio_stream_is_playing(old), 0);
}

TEST_F(EventMusicStreams, UnforcedChangeWaitsForThePatternsEnd)
{
    const int natural = run_until_battle(false);
    // Three measures (4.6 buffers) are read only once the first buffer has
    // played, about 0.7 s in; the flag rises 2 s after that.
    ASSERT_GT(natural, 0);
    // About 0.7 s and 2 s make 2.7 s, less 100 ms of slack.
    EXPECT_GE(natural, 2600);
}

}  // namespace
