// Music tables and the event-music machine.

#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"

#include <strings.h>

const pattern_info Pattern_info[MAX_PATTERNS] = {
    {"NRML_1", "Normal 1", 1, 1, SONG_NRML_2, SONG_NRML_1},
    {"NRML_2", "Normal 2", 1, 1, SONG_NRML_1, SONG_NRML_1},
    {"NRML_3", "Normal 3", 1, 1, SONG_NRML_1, SONG_NRML_1},
    {"AARV_1", "Ally arrival 1", 0, 1, SONG_NRML_2, SONG_NRML_1},
    {"AARV_2", "Ally arrival 2", 0, 1, SONG_BTTL_2, SONG_BTTL_2},
    {"EARV_1", "Enemy arrival 1", 0, 1, SONG_BTTL_1, SONG_BTTL_1},
    {"EARV_2", "Enemy arrival 2", 0, 1, SONG_BTTL_2, SONG_BTTL_3},
    {"BTTL_1", "Battle 1", 1, 1, SONG_BTTL_2, SONG_BTTL_2},
    {"BTTL_2", "Battle 2", 1, 1, SONG_BTTL_3, SONG_BTTL_3},
    {"BTTL_3", "Battle 3", 1, 1, SONG_BTTL_1, SONG_BTTL_1},
    {"FAIL_1", "Failure 1", 0, 1, SONG_NRML_3, SONG_NRML_1},
    {"VICT_1", "Victory 1", 0, 1, SONG_NRML_3, SONG_NRML_1},
    {"VICT_2", "Victory 2", 1, 1, SONG_NRML_3, SONG_NRML_1},
    {"DEAD_1", "Dead 1", 1, 1, -1, -1},
};

const int Pattern_line_order[MAX_PATTERNS] = {0, 12, 13, 1, 6, 2, 7, 3, 4, 5, 10, 8, 9, 11};

soundtrack_entry Soundtracks[MAX_SOUNDTRACKS];
int Num_soundtracks = 0;
float Pattern_num_measures[MAX_SOUNDTRACKS][MAX_PATTERNS];
int Pattern_samples_per_measure[MAX_SOUNDTRACKS][MAX_PATTERNS];
menu_music_entry Menu_music_tracks[MAX_SPOOLED_MUSIC];
int Num_menu_music_tracks = 0;
int Current_soundtrack = -1;
int Mission_music[NUM_SCORES] = {-1, -1, -1, -1};

event_pattern Patterns[MAX_PATTERNS];

int Event_music_enabled = 1;
int Event_music_inited = 0;
int Event_music_level_inited = 0;
int Event_music_begun = 0;
int Current_pattern = -1;
int Event_music_battle_on = 0;
int Event_music_start_time = 0;
static int Battle_over_timer = 0;
static int Friendly_arrival_timer = 0;
static int Victory_check_timer = 0;
int Victory_played = 0;
int Num_enemy_arrivals = 0;
int Num_friendly_arrivals = 0;
float Event_music_volume = 0.5f;

// constexpr, so that the live table is filled before any dynamic initialiser runs.
static constexpr event_music_stream_ops Audio_stream_ops = {
    audio_stream_open,          audio_stream_play,           audio_stream_stop,
    audio_stream_close,         audio_stream_close_all,      audio_stream_is_playing,
    audio_stream_is_paused,     audio_stream_set_fade_mark,  audio_stream_samples_read,
    audio_stream_past_fade_mark, audio_stream_set_type_volume, audio_stream_is_initialized,
};

event_music_stream_ops Event_music_streams = Audio_stream_ops;

void event_music_use_audio_streams()
{
    Event_music_streams = Audio_stream_ops;
}

namespace {

// Ship state bits that mark a ship dying or leaving the mission.
const uint HOSTILE_GONE_FLAGS = 0x08000000u | 0x10000000u | 0x20000000u | 0x40000000u;
const uint HOSTILE_IGNORED_CLASSES = SCF_CARGO | SCF_NAVBUOY | SCF_SENTRYGUN;
const int BATTLE_OVER_MS = 15000;
const int VICTORY_CHECK_MS = 15000;
const int FRIENDLY_ARRIVAL_MS = 5000;
const int FIRST_PATTERN_TICKER = 2000;
const int ENABLE_DELAY_MS = 150;

// The once-a-second switch to battle music from the frame step is never
// armed: battle music starts through event_music_battle_start.
int Check_for_battle_music = 0;

bool name_is_none(const char *name)
{
    return !strncasecmp(name, "none", 4);
}

bool training_mission()
{
    return (Mission_info.game_type & MISSION_TYPE_TRAINING) != 0;
}

bool music_ready()
{
    return Event_music_enabled && Event_music_level_inited;
}

bool has_stream(int pattern)
{
    return pattern >= 0 && pattern < MAX_PATTERNS && Patterns[pattern].handle >= 0;
}

// Some ship the player's team attacks that is neither dying nor leaving, can
// move, is not cargo, a buoy or a sentry gun, and shows on the sensors.
bool hostile_ship_present()
{
    if (!Player_ship) {
        return false;
    }
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = ship_of_object(objp);
        if (!shipp || shipp == Player_ship) {
            continue;
        }
        if (!iff_attacks(Player_ship->team, shipp->team)) {
            continue;
        }
        if (shipp->flags & HOSTILE_GONE_FLAGS) {
            continue;
        }
        if (ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE)) {
            continue;
        }
        if (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes &&
            (Ship_classes[shipp->ship_class].flags & HOSTILE_IGNORED_CLASSES)) {
            continue;
        }
        if (hud_target_hidden_from_sensors(objp)) {
            continue;
        }
        return true;
    }
    return false;
}

// The player's hull fraction; false when there is no player.
bool player_hull_fraction(float *fraction)
{
    if (!player_obj || !Player_ship || Player_ship->ship_max_hull_strength <= 0.0f) {
        return false;
    }
    *fraction = player_obj->hull_strength / Player_ship->ship_max_hull_strength;
    return true;
}

bool player_hull_below(float limit)
{
    float fraction;
    return player_hull_fraction(&fraction) && fraction < limit;
}

int soundtrack_flags()
{
    if (Current_soundtrack < 0 || Current_soundtrack >= Num_soundtracks) {
        return 0;
    }
    return Soundtracks[Current_soundtrack].flags;
}

bool old_cycle()
{
    return (soundtrack_flags() & SOUNDTRACK_OLD_CYCLE) != 0;
}

// Starts a pattern: not looping, with its fade mark at its full length.
void play_pattern(int pattern)
{
    event_pattern *p = &Patterns[pattern];
    Event_music_streams.play(p->handle, Event_music_volume, 0);
    Event_music_streams.set_fade_mark(p->handle, (int)((float)p->samples_per_measure * p->num_measures));
}

// Asks the current pattern to move on to next at its next chance.
void force_current_to(int next)
{
    if (Current_pattern >= 0) {
        Patterns[Current_pattern].next = next;
        Patterns[Current_pattern].force_pattern = 1;
    }
}

bool change_pending()
{
    return Current_pattern >= 0 && Patterns[Current_pattern].next != Patterns[Current_pattern].default_next;
}

void event_music_play_next_pattern()
{
    if (!music_ready() || Current_pattern < 0) {
        return;
    }
    event_pattern *x = &Patterns[Current_pattern];
    x->loop_for = x->default_loop_for;
    int n = x->next;

    if (!old_cycle() && Current_pattern == SONG_BTTL_3 && n == SONG_BTTL_1) {
        if (player_hull_below(0.75f) && has_stream(SONG_BTTL_2)) {
            n = SONG_BTTL_2;
        }
    } else if (n == SONG_BTTL_2 && !has_stream(SONG_BTTL_2)) {
        n = SONG_BTTL_1;
    } else if (n == SONG_BTTL_3 && !has_stream(SONG_BTTL_3)) {
        n = (Current_pattern == SONG_BTTL_2 || !has_stream(SONG_BTTL_2)) ? SONG_BTTL_1 : SONG_BTTL_2;
    } else if ((n == SONG_NRML_2 || n == SONG_NRML_3) && !has_stream(n)) {
        n = SONG_NRML_1;
    } else if (n == -1) {
        return;
    }
    if (n < 0 || n >= MAX_PATTERNS || Patterns[n].num_measures == 0.0f) {
        return;
    }
    play_pattern(n);
    x->next = x->default_next;
    x->force_pattern = 0;
    Current_pattern = n;
}

// Steps 3 and 4 of the level start: arm the first pattern.
void arm_first_pattern()
{
    if (Current_pattern >= 0 && has_stream(Current_pattern) &&
        Event_music_streams.is_playing(Patterns[Current_pattern].handle)) {
        Event_music_streams.stop(Patterns[Current_pattern].handle, 1, 0);
    }
    Event_music_start_time = FIRST_PATTERN_TICKER;
    Event_music_begun = 0;
    Current_pattern = Event_music_battle_on ? SONG_BTTL_1 : SONG_NRML_1;
}

// ---------------------------------------------------------------------------
// Tables

void clear_tables()
{
    for (int i = 0; i < MAX_SOUNDTRACKS; i++) {
        soundtrack_entry *st = &Soundtracks[i];
        memset(st, 0, sizeof(*st));
        for (int p = 0; p < MAX_PATTERNS; p++) {
            SAFE_STRCPY(st->pattern_fnames[p], "none.wav");
            Pattern_num_measures[i][p] = 0.0f;
            Pattern_samples_per_measure[i][p] = 0;
        }
    }
    memset(Menu_music_tracks, 0, sizeof(Menu_music_tracks));
}

// Moves to the next soundtrack or the menu music, else past the section's end.
void skip_soundtrack()
{
    if (!skip_to_start_of_string_either("#SoundTrack Start", "#Menu Music Start")) {
        skip_to_string("#SoundTrack End");
    }
}

void parse_pattern_line(int st, int pattern)
{
    soundtrack_entry *entry = &Soundtracks[st];
    char line[128];
    stuff_string(line, STUFF_NAME, (int)sizeof(line));

    char *fields[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    char *save = nullptr;
    for (char *tok = strtok_r(line, " ,\t", &save); tok; tok = strtok_r(nullptr, " ,\t", &save)) {
        if (count < 4) {
            fields[count] = tok;
        }
        count++;
    }
    if (count >= 1 && strlen(fields[0]) >= MUSIC_NAME_LENGTH) {
        // The field holds 31 characters: a longer name is refused whole.
        Warning("Missing or additional field for soundtrack %s, pattern %s", entry->name, Pattern_info[pattern].name);
        entry->pattern_fnames[pattern][0] = '\0';
        return;
    }
    if (count >= 1) {
        SAFE_STRCPY(entry->pattern_fnames[pattern], fields[0]);
    } else {
        entry->pattern_fnames[pattern][0] = '\0';
    }
    if (count >= 2) {
        Pattern_num_measures[st][pattern] = (float)atof(fields[1]);
    }
    if (count >= 3) {
        Pattern_samples_per_measure[st][pattern] = atoi(fields[2]);
    }
    if (count != 3) {
        Warning("Missing or additional field for soundtrack %s, pattern %s", entry->name, Pattern_info[pattern].name);
    }
}

void note_pattern(int st, int pattern)
{
    if (Soundtracks[st].num_patterns < pattern + 1) {
        Soundtracks[st].num_patterns = pattern + 1;
    }
}

void parse_soundtrack()
{
    required_string("#Soundtrack Start");
    required_string("$SoundTrack Name:");
    char name[MUSIC_NAME_LENGTH];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    int st = event_music_get_soundtrack_index(name);
    const bool nocreate = optional_string("+nocreate") != 0;

    if (st < 0) {
        if (nocreate) {
            skip_soundtrack();
            return;
        }
        if (Num_soundtracks >= MAX_SOUNDTRACKS) {
            Warning("Maximum number of soundtracks reached after '%s'; max is '%d'",
                    Soundtracks[Num_soundtracks - 1].name, MAX_SOUNDTRACKS);
            skip_soundtrack();
            return;
        }
        st = Num_soundtracks++;
        soundtrack_entry *entry = &Soundtracks[st];
        SAFE_STRCPY(entry->name, name);
        entry->num_patterns = 0;
        entry->flags = 0;
    }
    soundtrack_entry *entry = &Soundtracks[st];

    if (optional_string("+Cycle:")) {
        char word[MUSIC_NAME_LENGTH];
        stuff_string(word, STUFF_NAME, (int)sizeof(word));
        if (!strcasecmp(word, "CV1")) {
            entry->flags |= SOUNDTRACK_OLD_CYCLE;
        }
    }
    if (optional_string("+Allied Arrival Overlay:")) {
        stuff_boolean_flag(&entry->flags, SOUNDTRACK_ALLIED_OVERLAY);
    } else {
        entry->flags |= SOUNDTRACK_ALLIED_OVERLAY;
    }

    if (check_for_string("$Name:")) {
        for (int line = 0; !check_for_string("#SoundTrack End") && optional_string("$Name:"); line++) {
            int pattern = -1;
            for (int p = 0; p < MAX_PATTERNS; p++) {
                if (Pattern_line_order[p] == line) {
                    pattern = p;
                    break;
                }
            }
            if (pattern < 0) {
                Warning("Could not find new index for pattern %d of soundtrack '%s'", line, entry->name);
                // The line names no pattern: it is passed over.
                advance_to_eoln(nullptr);
                continue;
            }
            parse_pattern_line(st, pattern);
            note_pattern(st, pattern);
        }
    } else {
        for (int p = 0; p < MAX_PATTERNS; p++) {
            char token[MUSIC_NAME_LENGTH + 4];
            snprintf(token, sizeof(token), "$%s:", Pattern_info[p].name);
            if (optional_string(token)) {
                parse_pattern_line(st, p);
                note_pattern(st, p);
            }
        }
    }
    required_string("#SoundTrack End");

    for (int p = 0; p < entry->num_patterns; p++) {
        const char *file = entry->pattern_fnames[p];
        if (file[0] && !name_is_none(file) && !cf_exists_in_search_path(file, CF_TYPE_MUSIC)) {
            return;
        }
    }
    entry->flags |= SOUNDTRACK_VALID;
}

void skip_menu_entry()
{
    skip_to_start_of_string_either("$Name:", "#Menu Music End");
}

void parse_menu_music()
{
    required_string("$Name:");
    char name[MUSIC_NAME_LENGTH];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    const bool nocreate = optional_string("+nocreate") != 0;
    int index = event_music_find_menu_track(name);
    if (index < 0) {
        if (nocreate) {
            skip_menu_entry();
            return;
        }
        if (Num_menu_music_tracks >= MAX_SPOOLED_MUSIC) {
            Warning("Could not load spooled music file after '%s' as maximum number of spooled music was reached "
                    "(Max is %d)",
                    Menu_music_tracks[Num_menu_music_tracks - 1].name, MAX_SPOOLED_MUSIC);
            skip_menu_entry();
            return;
        }
        index = Num_menu_music_tracks++;
        SAFE_STRCPY(Menu_music_tracks[index].name, name);
        Menu_music_tracks[index].filename[0] = '\0';
    }
    menu_music_entry *entry = &Menu_music_tracks[index];
    if (optional_string("$Filename:")) {
        char file[MUSIC_NAME_LENGTH];
        stuff_string(file, STUFF_NAME, (int)sizeof(file));
        if (name_is_none(file)) {
            entry->filename[0] = '\0';
        } else {
            SAFE_STRCPY(entry->filename, file);
        }
    }
    if (entry->filename[0] && cf_exists_in_search_path(entry->filename, CF_TYPE_MUSIC)) {
        entry->flags |= MENU_MUSIC_VALID;
    }
}

void parse_music_table(const char *filename)
{
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        if (check_for_string("#Soundtrack Start")) {
            while (required_string_either("#Menu Music Start", "#SoundTrack Start") == 1) {
                parse_soundtrack();
            }
        }
        if (optional_string("#Menu Music Start")) {
            while (required_string_either("#Menu Music End", "$Name:") == 1) {
                parse_menu_music();
            }
            required_string("#Menu Music End");
        }
    } catch (const parse_abort_exception &abort) {
        Error("Unable to parse %sl!  Code = %i.\n", filename, abort.code);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables

void event_music_init()
{
    if (!snd_is_initialized()) {
        Event_music_enabled = 0;
        return;
    }
    if (Cmdline_nomusic || Event_music_inited) {
        return;
    }
    Num_soundtracks = 0;
    Num_menu_music_tracks = 0;
    event_music_reset_choices();
    clear_tables();
    parse_music_table("music.tbl");
    parse_modular_tables("*-mus.tbm", parse_music_table);
    Event_music_inited = 1;
    Event_music_begun = 0;
}

void event_music_close()
{
    Event_music_inited = 0;
}

int event_music_get_soundtrack_index(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_soundtracks; i++) {
        if (!strcasecmp(Soundtracks[i].name, name)) {
            return i;
        }
    }
    return -1;
}

int event_music_find_menu_track(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_menu_music_tracks; i++) {
        if (!strcasecmp(Menu_music_tracks[i].name, name)) {
            return i;
        }
    }
    return -1;
}

void event_music_set_soundtrack(const char *name)
{
    Current_soundtrack = event_music_get_soundtrack_index(name);
}

void event_music_set_score(int which, const char *name)
{
    if (which < 0 || which >= NUM_SCORES) {
        return;
    }
    Mission_music[which] = event_music_find_menu_track(name);
}

void event_music_reset_choices()
{
    Current_soundtrack = -1;
    Mission_music[SCORE_BRIEFING] = -1;
    event_music_set_score(SCORE_DEBRIEF_SUCCESS, "Success");
    event_music_set_score(SCORE_DEBRIEF_AVERAGE, "Average");
    event_music_set_score(SCORE_DEBRIEF_FAIL, "Failure");
    SAFE_STRCPY(Mission_info.substitute_event_music, "None");
    SAFE_STRCPY(Mission_info.substitute_briefing_music, "None");
}

// ---------------------------------------------------------------------------
// Level life cycle

void event_music_level_init(int soundtrack)
{
    if (Cmdline_nomusic || !Event_music_streams.is_initialized() || Event_music_level_inited) {
        return;
    }
    Current_pattern = -1;
    if (!Event_music_inited) {
        return;
    }
    if (soundtrack != -1) {
        Current_soundtrack = soundtrack;
    }
    if (Current_soundtrack < 0 || Current_soundtrack >= Num_soundtracks) {
        return;
    }
    const soundtrack_entry *st = &Soundtracks[Current_soundtrack];
    const int cycle = (st->flags & SOUNDTRACK_OLD_CYCLE) != 0;
    for (int i = 0; i < MAX_PATTERNS; i++) {
        event_pattern *p = &Patterns[i];
        if (name_is_none(st->pattern_fnames[i])) {
            p->handle = -1;
            continue;
        }
        p->handle = Event_music_streams.open(st->pattern_fnames[i], ASF_EVENTMUSIC);
        if (p->handle >= 0) {
            Event_music_level_inited = 1;
            Event_music_enabled = 1;
        }
        p->default_next = cycle ? Pattern_info[i].next_old_cycle : Pattern_info[i].next_default;
        p->next = p->default_next;
        p->default_loop_for = Pattern_info[i].loop_for;
        p->loop_for = p->default_loop_for;
        p->force_pattern = 0;
        p->can_force = Pattern_info[i].can_force;
        p->samples_per_measure = Pattern_samples_per_measure[Current_soundtrack][i];
        p->num_measures = Pattern_num_measures[Current_soundtrack][i];
    }
    Num_enemy_arrivals = 0;
    Num_friendly_arrivals = 0;
    Battle_over_timer = timestamp(BATTLE_OVER_MS);
    Victory_check_timer = timestamp(VICTORY_CHECK_MS);
    Friendly_arrival_timer = timestamp(1);
    Victory_played = 0;
    Check_for_battle_music = 0;

    if (!Event_music_level_inited || soundtrack < 0) {
        return;
    }
    if (Event_music_inited && Event_music_enabled && Event_music_begun != 1) {
        arm_first_pattern();
    }
}

void event_music_level_start()
{
    if (!Event_music_inited || !Event_music_enabled) {
        return;
    }
    if (!Event_music_level_inited) {
        event_music_level_init(-1);
        if (!Event_music_level_inited) {
            return;
        }
    }
    if (Event_music_begun == 1) {
        return;
    }
    arm_first_pattern();
}

void event_music_do_frame()
{
    if (!music_ready()) {
        return;
    }
    if (Event_music_start_time && timestamp_now() >= Event_music_start_time) {
        Event_music_start_time = 0;
        Event_music_begun = 1;
        if (has_stream(Current_pattern)) {
            play_pattern(Current_pattern);
        }
    }
    if (Event_music_begun != 1 || Current_pattern < 0) {
        return;
    }

    event_pattern *p = &Patterns[Current_pattern];
    if (p->handle >= 0 && Event_music_streams.past_fade_mark(p->handle)) {
        event_music_play_next_pattern();
    } else if (p->handle >= 0 &&
               (Event_music_streams.is_playing(p->handle) || Event_music_streams.is_paused(p->handle) == 1)) {
        // A pattern whose line gave no samples per measure has no measures
        // to cut at: it plays to its end.
        if (p->force_pattern && p->can_force && p->samples_per_measure > 0) {
            const int measure = (int)(Event_music_streams.samples_read(p->handle) / (uint)p->samples_per_measure);
            if ((float)measure < p->num_measures) {
                Event_music_streams.set_fade_mark(p->handle, p->samples_per_measure * (measure + 1));
                p->force_pattern = 0;
                p->loop_for = 0;
            }
        }
    } else {
        if (p->handle >= 0) {
            Event_music_streams.stop(p->handle, 1, 0);
        }
        p->loop_for--;
        if (p->loop_for > 0) {
            if (p->handle >= 0) {
                play_pattern(Current_pattern);
            }
        } else {
            event_music_play_next_pattern();
        }
    }

    if (Current_pattern >= 0 &&
        (Current_pattern == SONG_BTTL_1 || Current_pattern == SONG_BTTL_2 || Current_pattern == SONG_BTTL_3) &&
        timestamp_passed(Battle_over_timer) && Event_music_battle_on && !hostile_ship_present()) {
        event_pattern *cur = &Patterns[Current_pattern];
        if (cur->next != SONG_VICT_2) {
            cur->next = old_cycle() ? SONG_NRML_3 : SONG_NRML_1;
            cur->force_pattern = 1;
            Event_music_battle_on = 0;
        }
    }

    if (!Victory_played && timestamp_passed(Victory_check_timer)) {
        Victory_check_timer = timestamp(VICTORY_CHECK_MS);
        if (mission_goals_all_complete() && !hostile_ship_present()) {
            force_current_to(SONG_VICT_2);
            Victory_played = 1;
        }
    }
}

void event_music_level_close()
{
    if (!Event_music_level_inited) {
        return;
    }
    if (Current_soundtrack < 0 || Current_soundtrack >= MAX_SOUNDTRACKS) {
        Event_music_streams.close_all(0);
    } else {
        const int count = Soundtracks[Current_soundtrack].num_patterns;
        for (int i = 0; i < count && i < MAX_PATTERNS; i++) {
            if (Patterns[i].handle < 0) {
                continue;
            }
            const int fade = i == Current_pattern && Event_music_streams.is_playing(Patterns[i].handle);
            Event_music_streams.close(Patterns[i].handle, fade);
            Patterns[i].handle = -1;
        }
    }
    Current_pattern = -1;
    Event_music_level_inited = 0;
    Event_music_battle_on = 0;
    Event_music_enabled = 0;
    Event_music_begun = 0;
}

// ---------------------------------------------------------------------------
// Events

void event_music_arrival(int team)
{
    if (training_mission()) {
        return;
    }
    if (!Player_ship || !iff_attacks(Player_ship->team, team)) {
        event_music_friendly_arrival();
        return;
    }
    if (!music_ready()) {
        return;
    }
    const int stinger = Event_music_battle_on ? SONG_EARV_2 : SONG_EARV_1;
    if (Current_pattern == stinger || Current_pattern == SONG_DEAD_1 || Current_pattern == SONG_VICT_1 ||
        change_pending()) {
        return;
    }
    const int n = ++Num_enemy_arrivals;
    event_pattern *s = &Patterns[stinger];
    if (old_cycle()) {
        s->next = (n % 2 == 0 && has_stream(SONG_BTTL_3)) ? SONG_BTTL_3 : SONG_BTTL_2;
    } else if (player_hull_below(0.75f)) {
        s->next = Current_pattern == SONG_BTTL_2 ? SONG_BTTL_3 : SONG_BTTL_2;
    } else {
        s->next = Current_pattern == SONG_BTTL_1 ? SONG_BTTL_2
                  : Current_pattern == SONG_BTTL_2 ? SONG_BTTL_3
                                                   : SONG_BTTL_1;
    }
    force_current_to(stinger);
    Battle_over_timer = timestamp(BATTLE_OVER_MS);
}

int event_music_friendly_arrival()
{
    if (!music_ready()) {
        return -1;
    }
    if (!timestamp_passed(Friendly_arrival_timer)) {
        return 0;
    }
    const int stinger = Event_music_battle_on ? SONG_AARV_2 : SONG_AARV_1;
    if (Current_pattern == stinger || Current_pattern == SONG_DEAD_1 || Current_pattern == SONG_VICT_1 ||
        change_pending()) {
        return 0;
    }
    const int n = ++Num_friendly_arrivals;
    if (Current_pattern >= 0) {
        if (soundtrack_flags() & SOUNDTRACK_ALLIED_OVERLAY) {
            // Over the running music, which goes on as it was.
            if (has_stream(SONG_AARV_1)) {
                play_pattern(SONG_AARV_1);
            }
        } else {
            force_current_to(stinger);
            if (old_cycle() && Event_music_battle_on && n > 2 && has_stream(SONG_BTTL_3)) {
                Patterns[stinger].next = SONG_BTTL_3;
            }
        }
    }
    Friendly_arrival_timer = timestamp(FRIENDLY_ARRIVAL_MS);
    Battle_over_timer = timestamp(BATTLE_OVER_MS);
    return 0;
}

int event_music_battle_start()
{
    if (!hostile_ship_present()) {
        return 0;
    }
    if (training_mission()) {
        return -1;
    }
    if (Event_music_battle_on) {
        return 0;
    }
    if (!music_ready()) {
        return -1;
    }
    if (Current_pattern == SONG_BTTL_1 || Current_pattern == SONG_DEAD_1) {
        return 0;
    }
    force_current_to(SONG_BTTL_1);
    Event_music_battle_on = 1;
    Battle_over_timer = timestamp(BATTLE_OVER_MS);
    return 0;
}

void event_music_hostile_ship_destroyed()
{
    Battle_over_timer = timestamp(BATTLE_OVER_MS);
}

int event_music_goal_completed()
{
    if (training_mission() || !music_ready()) {
        return -1;
    }
    if (Current_pattern == SONG_VICT_1 || Current_pattern == SONG_VICT_2 || Current_pattern == SONG_DEAD_1) {
        return 0;
    }
    event_pattern *victory = &Patterns[SONG_VICT_1];
    if (hostile_ship_present()) {
        victory->next = SONG_BTTL_1;
    } else {
        Event_music_battle_on = 0;
        if (mission_goals_all_complete() && !Victory_played && Num_goals > 0) {
            victory->next = SONG_VICT_2;
            Victory_played = 1;
        } else {
            victory->next = victory->default_next;
        }
    }
    force_current_to(SONG_VICT_1);
    return 0;
}

int event_music_goal_failed()
{
    if (training_mission() || !music_ready()) {
        return -1;
    }
    if (Current_pattern == SONG_DEAD_1 || !has_stream(SONG_FAIL_1)) {
        return 0;
    }
    int target;
    if (hostile_ship_present()) {
        target = SONG_BTTL_1;
    } else {
        target = SONG_NRML_1;
        Event_music_battle_on = 0;
    }
    force_current_to(target);
    return 0;
}

int event_music_player_death()
{
    if (Current_pattern != SONG_DEAD_1 && Current_pattern != -1) {
        force_current_to(SONG_DEAD_1);
    }
    return 0;
}

int event_music_player_respawn()
{
    Event_music_battle_on = 0;
    force_current_to(SONG_NRML_1);
    return 0;
}

int event_music_player_respawn_as_observer()
{
    if (Current_pattern >= 0 && has_stream(Current_pattern) &&
        Event_music_streams.is_playing(Patterns[Current_pattern].handle)) {
        Event_music_streams.stop(Patterns[Current_pattern].handle, 1, 0);
        Current_pattern = -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Control

void event_music_enable()
{
    if (Event_music_enabled) {
        return;
    }
    Event_music_enabled = 1;
    if (Event_music_level_inited) {
        Event_music_begun = 0;
        Event_music_start_time = timestamp(ENABLE_DELAY_MS);
        int wanted = SONG_NRML_1;
        if (Event_music_battle_on) {
            if (hostile_ship_present()) {
                wanted = SONG_BTTL_1;
            } else {
                Event_music_battle_on = 0;
            }
        }
        if (Current_pattern >= 0) {
            force_current_to(wanted);
        } else {
            Current_pattern = wanted;
        }
        return;
    }
    // Outside a mission there is no level to set up: opening the last
    // mission's soundtrack now would make the next mission's set-up keep it
    // instead of its own. That set-up enables the music itself.
    if (!game_is_in_mission()) {
        return;
    }
    event_music_level_init(-1);
    if (Event_music_inited && Event_music_enabled) {
        event_music_level_start();
    }
}

void event_music_set_volume(float volume)
{
    Event_music_streams.set_type_volume(volume, ASF_EVENTMUSIC);
}

void event_music_change_soundtrack(const char *name)
{
    if (!music_ready()) {
        return;
    }
    const int index = event_music_get_soundtrack_index(name);
    event_music_level_close();
    event_music_level_init(index);
}

int event_music_next_soundtrack(int delta)
{
    if (!music_ready()) {
        return -1;
    }
    int next = Current_soundtrack + delta;
    if (next >= Num_soundtracks) {
        next = 0;
    }
    event_music_level_close();
    event_music_level_init(next);
    return Current_soundtrack;
}

void event_music_get_soundtrack_name(char *outbuf, int size)
{
    if (!outbuf || size <= 0) {
        return;
    }
    if (music_ready() && Current_soundtrack >= 0 && Current_soundtrack < Num_soundtracks) {
        engine_strlcpy(outbuf, Soundtracks[Current_soundtrack].name, (size_t)size);
    } else {
        engine_strlcpy(outbuf, XSTR("Event music is not playing", 213), (size_t)size);
    }
}
