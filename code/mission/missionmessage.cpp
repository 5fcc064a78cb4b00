// Mission messages: the message and persona tables, the priority queue and
// the playback of voices, talking heads and HUD lines.

#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"

#include "anim/animplay.h"
#include "cfile/cfile.h"
#include "demo/demo.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudmessage.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "ship/shipmsg.h"
#include "sound/sound.h"
#include "species_defs/species_defs.h"
#include "weapon/emp.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Messages pass through three stages here: a table parsed once, a queue sorted by priority, and a
// small set of playing slots. The send functions turn a type or name into an index into Messages
// and queue it with its sender. message_queue_process then retires finished slots and starts at
// most one queued entry per call, first its voice, then its face and HUD line. messages_init has
// to run before anything is queued, because the queue's sort relies on cleared slots.
// message_kill_all gives back the sounds and animations before the next messages_init forgets
// their handles.
mission_message Messages[MAX_MISSION_MESSAGES];
int Num_messages = 0;
int Num_builtin_messages = 0;
message_extra Message_avis[MAX_MISSION_MESSAGES];
message_extra Message_waves[MAX_MISSION_MESSAGES];
int Num_message_avis = 0;
int Num_message_waves = 0;
// The table's names fill the front of Message_avis and Message_waves, as its messages fill the
// front of Messages. messages_init cuts the running counts back to these built-in counts, which
// drops whatever was added after the table.
int Num_builtin_avis = 0;
int Num_builtin_waves = 0;

// persona_parse reallocates this array for each persona, so a pointer into it does not survive the
// next one; keep indices instead.
persona *Personas = nullptr;
int Num_personas = 0;
int Default_command_persona = -1;

// Indexed by built-in type, so the order has to match the type constants. message_send_builtin
// compares these names with those in Messages, ignoring case.
const char *const Builtin_message_names[MAX_BUILTIN_MESSAGE_TYPES] = {
    "Arrive Enemy",  "Attack Target",    "Beta Arrived",     "Check 6",         "Engage",
    "Gamma Arrived", "Help",             "Praise",           "Backup",          "Ignore Target",
    "No",            "Oops 1",           "Permission",       "Stray",           "Depart",
    "yes",           "Rearm on Way",     "On way",           "Rearm warping in", "No Target",
    "Docking Start", "Repair Done",      "Repair Aborted",   "Traitor",         "Rearm",
    "Disable Target", "Disarm Target",   "Player Dead",      "Death",           "Support Killed",
    "All Clear",     "All Alone",        "Repair",           "Delta Arrived",   "Epsilon Arrived",
    "Instructor Hit", "Instructor Attack", "Stray Warning",  "Stray Warning Final", "AWACS at 75",
    "AWACS at 25",
};

// The first Num_messages_queued entries are in use, best candidate first. Each entry owns its
// special_message text, which is freed when the entry is cleared.
message_queue_entry Message_queue[MAX_MESSAGE_Q];
int Num_messages_queued = 0;
// Packed from slot 0, oldest first. message_queue_process looks at slot 0 to decide which set of
// rules a new message has to meet.
playing_message Playing_messages[MAX_PLAYING_MESSAGES];
int Num_messages_playing = 0;

int Message_shipnum = -1;
// Milliseconds of the voice started last, 0 when that message has none. The talking head takes its
// start frame from it, and the distortion its timing.
int Message_wave_duration = 0;

// Shares of the voice's length, and equally of the text's length, used one after the other. With
// the second row a 4000 ms voice has steps of 400, 800, 1000, 1000, 200 and 600 ms.
const float Distort_patterns[MAX_DISTORT_PATTERNS][MAX_DISTORT_LEVELS] = {
    {0.20f, 0.20f, 0.20f, 0.20f, 0.20f, 0.20f},
    {0.10f, 0.20f, 0.25f, 0.25f, 0.05f, 0.15f},
};
// Chosen when a text is distorted and then read by message_maybe_distort, so text and voice follow
// the same row.
int Distort_row = 0;
int Distort_index = 0;
// Voice and text distortion state.
static int Distort_next = 1;
int Distort_muted = 0;
// Nonzero distorts messages even when communications are intact and no EMP is active.
ubyte Messages_scrambled = 0;

int Message_debug_index = -1;

namespace {

const char MESSAGE_TABLE_NAME[] = "messages.tbl";
const char COMMAND_NAME[] = "Command";

// The HUD gauge whose switch and colour the talking heads follow.
const int TALKING_HEAD_GAUGE = 25;
// Talking-head position at each base resolution: in the HUD's talking-head
// window, which at 640x480 stands below the message lines.
const int HEAD_X[2] = {7, 7};
const int HEAD_Y[2] = {55, 66};

// A voice with this little left counts as finished.
const int VOICE_DONE_MS = 250;
// The longest tail of text behind a corrected voice name.
const int VOICE_FIX_TAIL_MAX = 500;

// Room for a message text after token expansion.
const int MESSAGE_EXPANDED_LENGTH = MESSAGE_LENGTH * 2;

struct persona_type_def {
    const char *name;
    uint flag;
};
const persona_type_def Persona_types[] = {
    {"wingman", PERSONA_FLAG_WINGMAN},
    {"support", PERSONA_FLAG_SUPPORT},
    {"large", PERSONA_FLAG_LARGE},
    {"command", PERSONA_FLAG_COMMAND},
};

bool Message_table_read = false;
bool Personas_exit_registered = false;

// An index test is enough because the table's messages come first in Messages. The answer is right
// only once message_table_parse has set Num_builtin_messages at its end.
bool message_is_builtin(int msgnum)
{
    return msgnum >= 0 && msgnum < Num_builtin_messages;
}

bool multi_team_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
}

bool multi_is_local_server()
{
    return game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_SERVER);
}

// The player's position in net_players, found by pointer difference; -1 without a local player.
// message_send_builtin compares it with the target of a message.
int local_net_player_index()
{
    return local_net_player ? (int)(local_net_player - net_players) : -1;
}

// ---------------------------------------------------------------- table

// Replaces, in text, the first wrong voice name after the id, provided it
// stands before the next "$Name" and the tail behind it stays short.
void message_fix_voice_name(std::string &text, const char *id, const char *wrong, const char *right)
{
    const size_t id_at = text.find(id);
    if (id_at == std::string::npos) {
        return;
    }
    const size_t name_at = text.find(wrong, id_at);
    // The next "$Name" bounds the search to one message. When none follows the id, nothing is
    // replaced, so a fix cannot reach the last message of the table.
    const size_t next_entry = text.find("$Name", id_at);
    if (name_at == std::string::npos || next_entry == std::string::npos || name_at >= next_entry) {
        return;
    }
    // Length from the start of the corrected name to the end of the text. With "Awacs25.wav" (11
    // characters) put in and 480 characters behind it this gives 491, and the fix is made; with
    // 495 behind it gives 506, and it is not.
    const size_t tail = text.size() - name_at - strlen(wrong) + strlen(right);
    if (tail > (size_t)VOICE_FIX_TAIL_MAX) {
        return;
    }
    text.replace(name_at, strlen(wrong), right);
}

// Index of the name in an animation or voice table, added with no file
// loaded when missing; -1 (with a parse warning) when the table is full.
int message_extra_find_or_add(message_extra *table, int *count, const char *name, const char *what)
{
    // Messages that name the same file share one entry, so it is loaded once for all of them. The
    // comparison ignores case.
    for (int i = 0; i < *count; i++) {
        if (strcasecmp(table[i].name, name) == 0) {
            return i;
        }
    }
    if (*count >= MAX_MISSION_MESSAGES) {
        parse_error_report(0, "Too many message %s names; the limit is %d. [%s] is left out.\n", what,
                           MAX_MISSION_MESSAGES, name);
        return -1;
    }
    message_extra *e = &table[*count];
    SAFE_STRCPY(e->name, name);
    e->num = -1;
    e->anim = nullptr;
    return (*count)++;
}

// Drops the animation's references until it is gone (at most 25).
void message_anim_release(anim **ptr)
{
    if (!*ptr) {
        return;
    }
    // The pointer is cleared even if the limit is reached, so the next use of the head loads the
    // animation again.
    for (int i = 0; i < 25; i++) {
        if (anim_free(*ptr) != -1) {
            break;
        }
    }
    *ptr = nullptr;
}

// Loads a voice file by name; the sound slot, -1 on failure.
int message_load_wave(const char *filename)
{
    // The sound system is given a temporary entry; the returned slot number is all that the
    // message code keeps.
    game_sound_entry entry;
    memset(&entry, 0, sizeof(entry));
    SAFE_STRCPY(entry.filename, filename);
    entry.default_volume = 1.0f;
    entry.id = -1;
    entry.id_sig = -1;
    return snd_load(&entry);
}

// ---------------------------------------------------------------- queue

int message_queue_compare(const void *a, const void *b)
{
    const message_queue_entry *qa = (const message_queue_entry *)a;
    const message_queue_entry *qb = (const message_queue_entry *)b;
    if (qa->priority != qb->priority) {
        return qa->priority > qb->priority ? -1 : 1;
    }
    if (qa->time_queued != qb->time_queued) {
        return qa->time_queued < qb->time_queued ? -1 : 1;
    }
    return 0;
}

// Sorts the whole array, not just the entries in use. A cleared entry has priority -1 and sinks
// behind the real ones, which closes the gap left at the front; a real priority therefore has to
// be above -1.
void message_queue_sort()
{
    insertion_sort(Message_queue, MAX_MESSAGE_Q, sizeof(message_queue_entry), message_queue_compare);
}

void message_queue_entry_clear(message_queue_entry *q)
{
    q->priority = -1;
    q->time_queued = -1;
    q->message_num = -1;
    q->builtin_type = -1;
    q->min_delay_stamp = -1;
    q->group = 0;
    q->window_timestamp = 0;
    q->flags = 0;
    q->source = 0;
    q->who_from[0] = '\0';
    // Every slot's pointer must be null or owned by that slot. The first reset relies on the array
    // being zero-filled at program start.
    if (q->special_message) {
        mem_free(q->special_message);
        q->special_message = nullptr;
    }
}

void message_queue_remove_front()
{
    if (Num_messages_queued <= 0) {
        return;
    }
    Num_messages_queued--;
    message_queue_entry_clear(&Message_queue[0]);
    if (Num_messages_queued > 0) {
        message_queue_sort();
    }
}

void message_queue_empty()
{
    while (Num_messages_queued > 0) {
        message_queue_remove_front();
    }
}

// Clears the unused slots too, unlike message_queue_empty. A slot still zero-filled would have
// priority 0 and sort ahead of the cleared ones.
void message_queue_reset()
{
    for (message_queue_entry &q : Message_queue) {
        message_queue_entry_clear(&q);
    }
    Num_messages_queued = 0;
}

// Stops picture and voice but leaves the slot's other fields and the playing count alone. The
// caller has to clear the slot, drop the count, or leave the slot to be retired as finished.
void playing_message_stop(playing_message *pm, bool stop_voice)
{
    if (pm->anim) {
        anim_stop(pm->anim);
        pm->anim = nullptr;
    }
    if (stop_voice && pm->wave >= 0) {
        if (snd_is_playing(pm->wave)) {
            snd_stop(pm->wave);
        }
        pm->wave = -1;
    }
}

// Forgets the handles without stopping anything, so call playing_message_stop first if the message
// is still running.
void playing_message_clear(playing_message *pm)
{
    pm->anim = nullptr;
    pm->wave = -1;
    pm->id = -1;
    pm->priority = -1;
    pm->shipnum = -1;
    pm->builtin_type = -1;
}

void message_stop_all_playing()
{
    for (int i = 0; i < Num_messages_playing; i++) {
        playing_message_stop(&Playing_messages[i], true);
        playing_message_clear(&Playing_messages[i]);
    }
    Num_messages_playing = 0;
}

// Moves the later slots down by one to keep the array packed and in order of age. A loop that
// removes a slot must look at the same index again. The voice is not stopped, so its last moments
// play out.
void playing_message_remove(int slot)
{
    for (int i = slot; i < Num_messages_playing - 1; i++) {
        Playing_messages[i] = Playing_messages[i + 1];
    }
    Num_messages_playing--;
    playing_message_clear(&Playing_messages[Num_messages_playing]);
}

// Communications of the player's ship: 2 intact, 1 damaged, 0 gone.
int message_comm_state()
{
    return hud_comm_state(Player_ship, 0);
}

bool message_distortion_applies()
{
    return message_comm_state() != 2 || emp_active_local() || Messages_scrambled;
}

// The voice of the message being started (entry q) into slot pm.
void message_play_wave(const message_queue_entry *q, playing_message *pm)
{
    mission_message *m = &Messages[q->message_num];
    const int w = m->wave_info;
    // Without a voice Message_wave_duration keeps the 0 that message_queue_process set, and the
    // slot's wave stays -1, which counts as finished.
    if (w < 0 || w >= Num_message_waves) {
        return;
    }
    message_extra *wave = &Message_waves[w];
    int handle = -1;
    if (q->flags & MQF_AS_COMMAND) {
        // A wingman's line said by Command: Command's recording of it. The
        // entry keeps no handle, so that the wingman's own recording is
        // loaded again when he says it himself.
        wave->num = -1;
        const char *underscore = strchr(wave->name, '_');
        if (!underscore) {
            return;
        }
        char filename[MESSAGE_NAME_LENGTH];
        // The part up to the first underscore is replaced: "XX_Help.wav" becomes "TC_Help.wav". A
        // name without an underscore has no such counterpart, and the line is then shown without a
        // voice.
        snprintf(filename, sizeof(filename), "TC_%s", underscore + 1);
        handle = message_load_wave(filename);
    } else {
        if (wave->num < 0) {
            wave->num = message_load_wave(wave->name);
        }
        handle = wave->num;
    }
    if (handle < 0) {
        // A failed load takes the voice off the message, so the file is not searched for again
        // each time the message is played.
        m->wave_info = -1;
        return;
    }
    Message_wave_duration = snd_get_duration(handle);
    pm->wave = snd_play_raw(handle, 0.0f, 1.0f, 0);
}

// The letter added to a talking head's name.
char message_head_letter(const message_queue_entry *q, int persona_index, const char *name)
{
    const uint time = (uint)mission_time;
    const char two_way = (char)('a' + (time & 1));
    const uint flags = (persona_index >= 0 && persona_index < Num_personas) ? Personas[persona_index].flags : 0;
    if (flags & (PERSONA_FLAG_WINGMAN | PERSONA_FLAG_SUPPORT)) {
        return q->builtin_type == MESSAGE_DEATH ? 'c' : two_way;
    }
    if (flags & (PERSONA_FLAG_LARGE | PERSONA_FLAG_COMMAND)) {
        if (strlen(name) >= 7 && (strncasecmp(name + 5, "CM", 2) == 0 || strncasecmp(name + 5, "BS", 2) == 0)) {
            return (char)('a' + time % 3);
        }
    }
    return two_way;
}

// The talking head of the message being started (entry q) into slot pm.
void message_play_anim(const message_queue_entry *q, playing_message *pm)
{
    if (!hud_gauge_is_active(TALKING_HEAD_GAUGE)) {
        return;
    }
    mission_message *m = &Messages[q->message_num];
    const int a = m->avi_info;
    if (a < 0 || a >= Num_message_avis) {
        return;
    }
    message_extra *head = &Message_avis[a];
    char name[MESSAGE_NAME_LENGTH];
    SAFE_STRCPY(name, head->name);
    // The extension has to go before the letter is added, or the letter would end up behind it.
    char *dot = strchr(name, '.');
    if (dot) {
        *dot = '\0';
    }

    // Built-in messages get a letter whatever their head is called; other messages get one only if
    // the name starts with "head", and are otherwise loaded as named. A wingman's line said by
    // Command shows Command's face instead of his own.
    if (message_is_builtin(q->message_num) || strncasecmp(name, "head", 4) == 0) {
        int persona_index = m->persona_index;
        if (q->flags & MQF_AS_COMMAND) {
            persona_index = Default_command_persona;
            SAFE_STRCPY(name, "head-cm1");
        }
        const char letter = message_head_letter(q, persona_index, name);
        const size_t len = strlen(name);
        if (len + 1 < sizeof(name)) {
            name[len] = letter;
            name[len + 1] = '\0';
        }
    }

    // One face at a time. The face shown now is stopped first: it may be
    // this head's other picture, which cannot be freed while it plays.
    for (int i = 0; i < Num_messages_playing; i++) {
        if (Playing_messages[i].anim) {
            anim_stop(Playing_messages[i].anim);
            Playing_messages[i].anim = nullptr;
        }
    }

    // Each table entry keeps one loaded picture, but the letter can ask for another: with
    // "head-cm1a" loaded and "head-cm1b" wanted, the old one is released. A partial match is
    // enough, so an extension in the loaded name does no harm.
    if (head->anim && !strcasestr(head->anim->name, name)) {
        message_anim_release(&head->anim);
    }
    if (!head->anim) {
        head->anim = anim_load(name);
        if (!head->anim) {
            // As with voices, a failed load removes the head from the message and is not tried
            // again.
            m->avi_info = -1;
            return;
        }
    }
    if (hud_is_hidden()) {
        return;
    }

    anim *ap = head->anim;
    int start = 0;
    const float voice_seconds = Message_wave_duration / 1000.0f;
    // A voice shorter than the animation shows only part of it. Take 60 frames at 15 fps, 4
    // seconds, with a 2 second voice: a death starts at 60 - 30 - 1 = frame 29, so the end of the
    // animation meets the end of the voice. Other messages start at a random frame from 0 to 29,
    // which leaves enough frames for the voice. A longer voice, or none, starts at frame 0.
    if (Message_wave_duration > 0 && voice_seconds < ap->time) {
        if (q->builtin_type == MESSAGE_DEATH) {
            // The face ends with the scream.
            start = ap->total_frames - (int)(voice_seconds * ap->fps + 0.5f) - 1;
        } else {
            const int range = (int)((ap->time - voice_seconds) * ap->fps + 0.5f);
            start = range > 0 ? rand_counted() % range : 0;
        }
        // Rounding can push the start below the first frame: a 3.99 second voice over those 60
        // frames gives 60 - 60 - 1 = -1.
        if (start < 0) {
            start = 0;
        }
    }

    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    anim_play_struct aps;
    anim_play_init(&aps, ap, HEAD_X[res], HEAD_Y[res]);
    aps.start_at = start;
    aps.aa_color = &Hud_settings.gauge_colors[TALKING_HEAD_GAUGE];
    pm->anim = anim_play(&aps);
}

}  // namespace

// ---------------------------------------------------------------- tables

void message_personas_free()
{
    if (Personas) {
        mem_free(Personas);
        Personas = nullptr;
    }
    Num_personas = 0;
    // The table's messages name the personas: they go with them.
    Num_messages = Num_builtin_messages = 0;
    Num_message_avis = Num_builtin_avis = 0;
    Num_message_waves = Num_builtin_waves = 0;
    // Makes the next messages_init parse the table again.
    Message_table_read = false;
}

void persona_parse()
{
    Personas = (persona *)mem_realloc(Personas, sizeof(persona) * (size_t)(Num_personas + 1));
    // The flag outlives the personas, so parsing the table again does not register the exit
    // function twice.
    if (!Personas_exit_registered) {
        atexit(message_personas_free);
        Personas_exit_registered = true;
    }
    persona *p = &Personas[Num_personas];
    // Zeroing also sets the species to 0, which stays if the species line is absent or names none
    // that is known.
    memset(p, 0, sizeof(*p));

    required_string("$Persona:");
    stuff_string(p->name, STUFF_NAME, (int)sizeof(p->name));

    required_string("$Type:");
    char type[NAME_LENGTH];
    stuff_string(type, STUFF_NAME, (int)sizeof(type));
    bool known = false;
    for (const persona_type_def &def : Persona_types) {
        if (strcasecmp(type, def.name) == 0) {
            p->flags |= def.flag;
            known = true;
            break;
        }
    }
    // Num_personas is raised only at the end, so here it is still this persona's own index. If
    // several personas are of the command type, the last one becomes the default.
    if (p->flags & PERSONA_FLAG_COMMAND) {
        Default_command_persona = Num_personas;
    }

    if (optional_string("+")) {
        char species[NAME_LENGTH];
        stuff_string(species, STUFF_NAME, (int)sizeof(species));
        for (size_t i = 0; i < Species.size(); i++) {
            if (strcmp(species, Species[i].species_name) == 0) {
                p->species = (int)i;
                break;
            }
        }
    }

    if (!known) {
        Error("Unknown persona type in messages.tbl -- %s\n", type);
    }
    Num_personas++;
}

// Collects the entry in a local copy and appends it to Messages when it has been read in full.
// Call it after the personas are known, since "+Persona:" is resolved to an index by name; a name
// not found leaves -1, no persona.
void message_parse()
{
    mission_message msg;
    memset(&msg, 0, sizeof(msg));
    msg.persona_index = -1;
    msg.multi_team = -1;
    msg.avi_info = -1;
    msg.wave_info = -1;

    required_string("$Name:");
    stuff_string(msg.name, STUFF_NAME, (int)sizeof(msg.name));

    if (optional_string("$Team:")) {
        int team = -1;
        stuff_int(&team);
        // The number is read in any game, so that the parser moves past it, but is kept only in a
        // team game and only if it is 0 or 1. Otherwise -1 leaves the message open to both teams.
        if (multi_team_game()) {
            msg.multi_team = (team == 0 || team == 1) ? team : -1;
        }
    }

    if (optional_string("$Message:")) {
        stuff_string(msg.message, STUFF_NAME, (int)sizeof(msg.message));
    } else {
        required_string("$MessageNew:");
        stuff_string(msg.message, STUFF_MULTI_TEXT, (int)sizeof(msg.message));
    }

    if (optional_string("+Persona:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        for (int i = 0; i < Num_personas; i++) {
            if (strcasecmp(name, Personas[i].name) == 0) {
                msg.persona_index = i;
                break;
            }
        }
    }

    char avi_name[MESSAGE_NAME_LENGTH] = "";
    char wave_name[MESSAGE_NAME_LENGTH] = "";
    if (optional_string("+AVI Name:")) {
        stuff_string(avi_name, STUFF_FILESPEC, (int)sizeof(avi_name));
    }
    if (optional_string("+Wave Name:")) {
        stuff_string(wave_name, STUFF_FILESPEC, (int)sizeof(wave_name));
    }

    // Tested after the whole entry has been read, so the parser can go on with the next one, and
    // before the file names are added, so a message left out takes no room in those tables.
    if (Num_messages >= MAX_MISSION_MESSAGES) {
        parse_error_report(0, "Too many messages; the limit is %d. [%s] is left out.\n", MAX_MISSION_MESSAGES,
                           msg.name);
        return;
    }
    if (avi_name[0]) {
        msg.avi_info = message_extra_find_or_add(Message_avis, &Num_message_avis, avi_name, "animation");
    }
    if (wave_name[0]) {
        msg.wave_info = message_extra_find_or_add(Message_waves, &Num_message_waves, wave_name, "voice");
    }
    Messages[Num_messages++] = msg;
}

void message_table_parse()
{
    Num_messages = 0;
    Num_personas = 0;
    Default_command_persona = -1;
    Num_message_avis = 0;
    Num_message_waves = 0;

    lcl_externalization_open();
    try {
        read_raw_file_text(MESSAGE_TABLE_NAME, CF_TYPE_TABLES);
        std::string text = parse_raw_text ? parse_raw_text : "";
        // Text behind "#End" would count in the tail length that message_fix_voice_name measures,
        // so it is cut off first. The 4 is the length of "#End" itself, which the parser still
        // needs.
        const size_t end = text.find("#End");
        if (end != std::string::npos) {
            text.resize(end + 4);
        }
        message_fix_voice_name(text, "2926", "Vawacs25.wav", "Awacs25.wav");
        message_fix_voice_name(text, "2927", "Awacs75.wav", "Vawacs75.wav");
        // The corrections work on the raw text and have to be finished before it is handed to the
        // parser.
        read_file_text_from_string(text.c_str());
        reset_parse();
        SAFE_STRCPY(parse_current_filename, MESSAGE_TABLE_NAME);

        required_string("#Personas");
        // Personas are read before messages, since each message looks its persona up by name.
        while (required_string_either("#Messages", "$Persona:")) {
            persona_parse();
        }
        required_string("#Messages");
        while (required_string_either("#End", "$Name:")) {
            message_parse();
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        Error("%s", parse_abort_report(MESSAGE_TABLE_NAME, abort.code).c_str());
    }
    lcl_externalization_close();

    // Remembers how far the table filled each array; messages_init returns to these counts.
    Num_builtin_messages = Num_messages;
    Num_builtin_avis = Num_message_avis;
    Num_builtin_waves = Num_message_waves;
}

// Prepares a level: the table is read on the first call, and later calls go back to its contents
// and reset the queue, the playing slots and the distortion.
void messages_init()
{
    if (!Message_table_read) {
        message_table_parse();
        Message_table_read = true;
    }

    Num_messages = Num_builtin_messages;
    Num_message_avis = Num_builtin_avis;
    Num_message_waves = Num_builtin_waves;
    // The handles of animations and voices are forgotten here, not released. message_kill_all has
    // to have released them before.
    for (int i = 0; i < Num_builtin_avis; i++) {
        Message_avis[i].anim = nullptr;
    }
    for (int i = 0; i < Num_builtin_waves; i++) {
        Message_waves[i].num = -1;
    }
    for (int i = 0; i < Num_personas; i++) {
        Personas[i].flags &= ~PERSONA_FLAG_USED;
    }

    message_queue_reset();
    for (playing_message &pm : Playing_messages) {
        playing_message_clear(&pm);
    }
    Num_messages_playing = 0;
    Message_shipnum = -1;
    Message_wave_duration = 0;
    Distort_muted = 0;
    // Must not be 0: message_maybe_distort takes 0 as no switching at all.
    Distort_next = 1;
    Distort_index = 0;

    Message_debug_index = Num_builtin_messages - 1;
}

// Picks a persona of the ship's species and role, preferring one not yet used in this level. If
// all that match are in use, one is drawn at random: with two matches the third ship gets either.
// Persona 0 is the fallback for a null ship, a class out of range or no match. The result is not
// stored in the ship; message_send_builtin does that.
int message_get_persona(ship *shipp)
{
    if (!shipp) {
        return 0;
    }
    if (shipp->persona_index >= 0) {
        return shipp->persona_index;
    }
    if (shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    uint wanted = PERSONA_FLAG_LARGE;
    if (sip->flags & (SCF_FIGHTER | SCF_BOMBER)) {
        wanted = PERSONA_FLAG_WINGMAN;
    } else if (sip->flags & SCF_SUPPORT) {
        wanted = PERSONA_FLAG_SUPPORT;
    }

    int count = 0;
    for (int i = 0; i < Num_personas; i++) {
        if (Personas[i].species == sip->species && (Personas[i].flags & wanted)) {
            if (!(Personas[i].flags & PERSONA_FLAG_USED)) {
                Personas[i].flags |= PERSONA_FLAG_USED;
                return i;
            }
            count++;
        }
    }
    if (count == 0) {
        return 0;
    }
    // The first loop has returned if a free persona existed, so count is the number of matches
    // here. The second loop counts pick down over the same matches: a pick of 1 skips the first
    // and returns the second.
    int pick = rand_counted() % count;
    for (int i = 0; i < Num_personas; i++) {
        if (Personas[i].species == sip->species && (Personas[i].flags & wanted)) {
            if (pick-- == 0) {
                return i;
            }
        }
    }
    return 0;
}

// Loads the voices of the messages behind the table's own ones. Built-in voices are loaded when
// first played. The test for a negative slot keeps a voice shared by several messages from being
// loaded twice.
void message_pagein_voices()
{
    for (int i = Num_builtin_messages; i < Num_messages; i++) {
        const int w = Messages[i].wave_info;
        if (w >= 0 && w < Num_message_waves && Message_waves[w].num < 0) {
            Message_waves[w].num = message_load_wave(Message_waves[w].name);
        }
    }
}

// ---------------------------------------------------------------- sending

void message_queue_add(int msgnum, int priority, int timing, const char *who_from, int source, int group,
                       int delay_ms, int builtin_type)
{
    if (msgnum < 0 || msgnum >= Num_messages) {
        return;
    }
    // These two types are not repeated while one is on the air or waiting. A playing one blocks by
    // type alone, a queued one only if it is the same message, so another persona's version can
    // still be queued.
    if (builtin_type == MESSAGE_REARM_ON_WAY || builtin_type == MESSAGE_OOPS) {
        for (int i = 0; i < Num_messages_playing; i++) {
            if (message_is_builtin(Playing_messages[i].id) && Playing_messages[i].builtin_type == builtin_type) {
                return;
            }
        }
        for (int i = 0; i < Num_messages_queued; i++) {
            if (Message_queue[i].message_num == msgnum && Message_queue[i].builtin_type == builtin_type) {
                return;
            }
        }
    }
    // A full queue turns the new message away whatever its priority; nothing already waiting is
    // pushed out.
    if (Num_messages_queued >= MAX_MESSAGE_Q) {
        return;
    }
    // Once the player's ship is on the traitor team nothing more is queued, so a message about the
    // betrayal has to be queued before the team changes.
    if (Player_ship && Player_ship->team == Iff_traitor) {
        return;
    }

    message_queue_entry *q = &Message_queue[Num_messages_queued];
    if (q->special_message) {
        mem_free(q->special_message);
        q->special_message = nullptr;
    }
    q->time_queued = mission_time;
    q->priority = priority;
    q->message_num = msgnum;
    q->source = source;
    q->builtin_type = builtin_type;
    q->min_delay_stamp = timestamp(delay_ms);
    q->group = group;
    SAFE_STRCPY(q->who_from, who_from ? who_from : "");

    char text[MESSAGE_LENGTH];
    // Variables are replaced now, so the text shows their values at the time of sending, even if
    // the message waits. A private copy is kept only if something was replaced; otherwise playback
    // reads the text in Messages.
    SAFE_STRCPY(text, Messages[msgnum].message);
    if (sexp_replace_variables_in_text(text, (int)sizeof(text))) {
        q->special_message = mem_strdup(text);
    }

    q->flags = 0;
    const int p = Messages[msgnum].persona_index;
    if (p >= 0 && p < Num_personas && (Personas[p].flags & PERSONA_FLAG_WINGMAN)) {
        if (strcasecmp(q->who_from, COMMAND_NAME) == 0) {
            q->flags |= MQF_AS_COMMAND;
            q->source = MESSAGE_HUD_SOURCE_COMMAND;
        }
        if (!strstr(q->who_from, ".wav")) {
            q->flags |= MQF_SENDER_MUST_LIVE;
        }
    }

    // The window runs from the moment of queueing, not from the end of the delay. It matters for
    // built-in messages with group 0; a stamp of 0 means the message does not go stale.
    if (timing == MESSAGE_TIME_SHORT) {
        q->window_timestamp = timestamp(1000);
    } else if (timing == MESSAGE_TIME_LONG) {
        q->window_timestamp = timestamp(5000);
    } else {
        q->window_timestamp = 0;
    }

    Num_messages_queued++;
    // The sort may move the new entry, so q must not be used after this.
    message_queue_sort();
}

void message_send_builtin(int builtin_type, ship *sender, int priority, int timing, int group, int delay_ms,
                          int multi_target, int multi_team_filter)
{
    if (builtin_type < 0 || builtin_type >= MAX_BUILTIN_MESSAGE_TYPES) {
        return;
    }
    if (Mission_info.flags & MISSION_FLAG_NO_BUILTIN_MSGS) {
        return;
    }
    if (!sender && (Mission_info.flags & MISSION_FLAG_NO_BUILTIN_COMMAND)) {
        return;
    }

    int persona_index = Default_command_persona;
    // The persona is stored in the ship on its first message, so that it keeps the same voice
    // afterwards.
    if (sender) {
        if (sender->persona_index < 0) {
            sender->persona_index = message_get_persona(sender);
        }
        persona_index = sender->persona_index;
    }

    const char *name = Builtin_message_names[builtin_type];
    int msgnum = -1;
    // The first pass wants the sender's own persona; the second takes the first message of that
    // name from any persona. With persona -1 there is no second pass, and only a message without a
    // persona will do.
    for (int i = 0; i < Num_builtin_messages; i++) {
        if (strcasecmp(Messages[i].name, name) == 0 && Messages[i].persona_index == persona_index) {
            msgnum = i;
            break;
        }
    }
    if (msgnum < 0 && persona_index != -1) {
        for (int i = 0; i < Num_builtin_messages; i++) {
            if (strcasecmp(Messages[i].name, name) == 0) {
                msgnum = i;
                break;
            }
        }
    }
    if (msgnum < 0) {
        return;
    }

    char who_from[MESSAGE_NAME_LENGTH];
    int source = MESSAGE_HUD_SOURCE_COMMAND;
    if (sender) {
        SAFE_STRCPY(who_from, sender->ship_name);
        source = hud_message_source_for_team(sender->team);
    } else {
        SAFE_STRCPY(who_from, COMMAND_NAME);
    }
    if (builtin_type == MESSAGE_REARM_ON_WAY && strcmp(who_from, COMMAND_NAME) == 0) {
        SAFE_STRCPY(who_from, "Support");
    }

    const bool multi = game_is_multiplayer();
    const int my_index = local_net_player_index();
    // A target of -1 means everyone. The message is queued on this machine in a single-player
    // game, or when the target is everyone or the local player.
    if (!multi || multi_target == -1 || multi_target == my_index) {
        const bool other_team = multi_team_filter >= 0 && multi_team_game() && local_net_player &&
                                local_net_player->team != multi_team_filter;
        if (!other_team) {
            message_queue_add(msgnum, priority, timing, who_from, source, group, delay_ms, builtin_type);
        }
        if (game_is_demo_recording()) {
            const int objnum = sender ? sender->objnum : -1;
            demo_write_builtin_message(builtin_type, sender ? &objnum : nullptr, priority, timing);
        }
    }

    // The server passes the message on: to all if the type is meant for all, or to a single target
    // other than itself, whose own copy was queued above.
    if (multi_is_local_server()) {
        if (multi_target == -1) {
            if (multi_builtin_message_for_all(builtin_type)) {
                send_mission_message(msgnum, who_from, priority, timing, source, builtin_type, -1,
                                     multi_team_filter);
            }
        } else if (multi_target != my_index) {
            send_mission_message(msgnum, who_from, priority, timing, source, builtin_type, multi_target,
                                 multi_team_filter);
        }
    }
}

// What sender_data points to depends on source: a ship for MESSAGE_SOURCE_SHIP, a name string for
// MESSAGE_SOURCE_SPECIAL, and it is not read otherwise. Names are searched from the start of
// Messages, so a built-in message wins over a later one of the same name.
void message_send_unique(const char *name, const void *sender_data, int source, int priority, int group, int delay_ms)
{
    if (!name) {
        return;
    }
    int msgnum = -1;
    for (int i = 0; i < Num_messages; i++) {
        if (strcasecmp(Messages[i].name, name) == 0) {
            msgnum = i;
            break;
        }
    }
    if (msgnum < 0) {
        return;
    }
    const mission_message *m = &Messages[msgnum];

    char who_from[MESSAGE_NAME_LENGTH];
    // Command is the sender unless the switch finds another, so a null ship or a missing wingman
    // leaves the line to Command.
    SAFE_STRCPY(who_from, COMMAND_NAME);
    int hud_source = MESSAGE_HUD_SOURCE_COMMAND;
    switch (source) {
    case MESSAGE_SOURCE_SHIP: {
        const ship *shipp = (const ship *)sender_data;
        if (shipp) {
            SAFE_STRCPY(who_from, shipp->ship_name);
            hud_source = hud_message_source_for_team(shipp->team);
        }
        break;
    }
    case MESSAGE_SOURCE_WINGMAN: {
        const int team = multi_team_game() ? m->multi_team : -1;
        // The first ship of the player's wings, not flown by a player, that
        // speaks with the message's persona.
        const int shipnum = ship_random_player_wing_ship(SHIP_GET_NO_PLAYERS, 0.0f, m->persona_index, 1, team);
        if (shipnum >= 0) {
            SAFE_STRCPY(who_from, Ships[shipnum].ship_name);
            hud_source = hud_message_source_for_team(Ships[shipnum].team);
        }
        break;
    }
    case MESSAGE_SOURCE_SPECIAL:
        if (sender_data) {
            SAFE_STRCPY(who_from, (const char *)sender_data);
        }
        break;
    default:
        break;
    }

    // The team test affects only the local queue. The demo record and the server's broadcast below
    // happen even when the local player's team does not get the message.
    const bool other_team = game_is_multiplayer() && !message_is_builtin(msgnum) && m->multi_team >= 0 &&
                            multi_team_game() && local_net_player && local_net_player->team != m->multi_team;
    if (!other_team) {
        message_queue_add(msgnum, priority, MESSAGE_TIME_ANY, who_from, hud_source, group, delay_ms, -1);
    }
    if (game_is_demo_recording()) {
        demo_write_unique_message(name, who_from, source, priority);
    }
    if (multi_is_local_server()) {
        send_mission_message(msgnum, who_from, priority, MESSAGE_TIME_LONG, hud_source, -1, -1, -1);
    }
}

// ---------------------------------------------------------------- playback

void message_maybe_distort_text(char *text)
{
    if (!text) {
        return;
    }
    const int len = (int)strlen(text);
    if (Message_wave_duration > 0) {
        Distort_row = rand_counted() % 2;
        Distort_index = 0;
        int pos = 0;
        int budget = Message_wave_duration;
        int step = 0;
        int idle_steps = 0;
        while (budget > 0 && pos < len) {
            const float fraction = Distort_patterns[Distort_row][Distort_index];
            const int run = (int)(len * fraction);
            const int spent = (int)(Message_wave_duration * fraction);
            // Even steps stay clear and odd steps are dashed. For 100 characters and a 4000 ms
            // voice, the second row leaves 10, dashes 20, leaves 25, dashes 25, leaves 5 and
            // dashes 15, and the time budget is then used up. Spaces are kept so that word lengths
            // still show.
            if (step % 2 == 1) {
                const int end = pos + run < len ? pos + run : len;
                for (int i = pos; i < end; i++) {
                    if (text[i] != ' ') {
                        text[i] = '-';
                    }
                }
                pos = end;
            } else {
                pos += run;
            }
            budget -= spent;
            // A very short voice and text can make a whole row move nothing.
            idle_steps = (run == 0 && spent == 0) ? idle_steps + 1 : 0;
            if (idle_steps >= MAX_DISTORT_LEVELS) {
                break;
            }
            Distort_index = (Distort_index + 1) % MAX_DISTORT_LEVELS;
            step++;
        }
        // The voice has yet to go through the pattern, so it is set back to its first step.
        Distort_index = 0;
    } else {
        // Without a voice the lengths are random: 5 to 9 clear characters, then 3 to 7 dashes, and
        // so on. Text of five characters or fewer stays untouched, and spaces are dashed too.
        int pos = 5 + rand_counted() % 5;
        while (pos < len) {
            const int run = 3 + rand_counted() % 5;
            const int end = pos + run < len ? pos + run : len;
            for (int i = pos; i < end; i++) {
                text[i] = '-';
            }
            pos = end + 5 + rand_counted() % 5;
        }
    }
}

void message_queue_process()
{
    // Nothing is played or retired while the frame count is below 2; queued messages wait.
    if (game_frame_count < 2) {
        return;
    }

    // Playing slots: end the finished ones, cut the dying senders.
    for (int i = 0; i < Num_messages_playing;) {
        playing_message *pm = &Playing_messages[i];
        bool anim_done = !pm->anim || !anim_playing(pm->anim);
        const bool wave_done = pm->wave < 0 || snd_time_remaining(pm->wave) <= VOICE_DONE_MS;
        // The face does not outlast the voice. anim_done still holds the old answer, so this slot
        // is retired on the next call, when its null animation counts as done. In the other case,
        // a face that ends early, the slot lives on until the voice is finished.
        if (wave_done && !anim_done) {
            anim_stop(pm->anim);
            pm->anim = nullptr;
        }

        if (pm->shipnum >= 0 && pm->shipnum < MAX_SHIPS && Ships[pm->shipnum].objnum >= 0 &&
            (Ships[pm->shipnum].flags & SHIP_DYING) && pm->builtin_type != MESSAGE_DEATH) {
            ship *shipp = &Ships[pm->shipnum];
            playing_message_stop(pm, true);
            // Clearing the ship number keeps this branch from being taken again. The loop looks at
            // the same slot once more, finds neither picture nor voice, and retires it. The death
            // message itself is exempt, or a dying ship would cut off its own scream.
            pm->shipnum = -1;
            if (!(shipp->flags & SHIP_DEATH_MESSAGE_SENT) && !(shipp->flags2 & SHIP2_NO_DEATH_SCREAM)) {
                ship_msg_death(shipp);
            }
            continue;
        }

        if (anim_done && wave_done) {
            Message_shipnum = -1;
            playing_message_remove(i);
            continue;
        }
        i++;
    }

    // The queue front: drop stale built-in messages, honour delays.
    while (Num_messages_queued > 0) {
        const message_queue_entry *q = &Message_queue[0];
        if (message_is_builtin(q->message_num) && q->group == 0 && q->window_timestamp != 0 &&
            timestamp_passed(q->window_timestamp)) {
            message_queue_remove_front();
        } else {
            break;
        }
    }
    if (Num_messages_queued == 0) {
        return;
    }
    // If the front is still delayed, the first entry whose delay is over goes ahead of it. With A
    // and B waiting and C ready, the order A, B, C becomes C, A, B. If none is ready, nothing
    // starts in this call.
    if (Message_queue[0].min_delay_stamp != -1) {
        int ready = -1;
        for (int i = 0; i < Num_messages_queued; i++) {
            const int stamp = Message_queue[i].min_delay_stamp;
            if (stamp == -1 || timestamp_passed(stamp)) {
                ready = i;
                break;
            }
        }
        if (ready < 0) {
            return;
        }
        if (ready > 0) {
            // A plain copy of the entry, text pointer included. It is safe to move this way
            // because slot ready is overwritten by the shift, which leaves each text with one
            // owner again.
            const message_queue_entry moved = Message_queue[ready];
            for (int i = ready; i > 0; i--) {
                Message_queue[i] = Message_queue[i - 1];
            }
            Message_queue[0] = moved;
        }
    }
    message_queue_entry *h = &Message_queue[0];
    const bool h_builtin = message_is_builtin(h->message_num);

    // The candidate must win the air.
    if (Num_messages_playing > 0) {
        bool traitor_playing = false;
        bool all_builtin = true;
        bool any_builtin = false;
        // The two start at opposite ends of the scale, so the first playing message sets both.
        int highest = MESSAGE_PRIORITY_LOW;
        int lowest = MESSAGE_PRIORITY_HIGH;
        for (int i = 0; i < Num_messages_playing; i++) {
            const playing_message *pm = &Playing_messages[i];
            const bool builtin = message_is_builtin(pm->id);
            traitor_playing = traitor_playing || (builtin && pm->builtin_type == MESSAGE_TRAITOR);
            all_builtin = all_builtin && builtin;
            any_builtin = any_builtin || builtin;
            highest = pm->priority > highest ? pm->priority : highest;
            lowest = pm->priority < lowest ? pm->priority : lowest;
        }
        if (h->builtin_type == MESSAGE_TRAITOR) {
            message_stop_all_playing();
        } else if (traitor_playing) {
            // This frees the candidate as well, so h must not be used after it. While the traitor
            // message plays, whatever else is waiting is thrown away.
            message_queue_empty();
            return;
        } else if (message_is_builtin(Playing_messages[0].id)) {
            // With only built-in messages on the air, a mission message above low priority cuts
            // them off, and a low one waits. A built-in one cuts them off if it outranks them all,
            // waits if it is below them all, and otherwise plays alongside: equal priority to a
            // single playing message means both are heard.
            if (all_builtin && !h_builtin && h->priority > MESSAGE_PRIORITY_LOW) {
                message_stop_all_playing();
            } else if (all_builtin && h_builtin) {
                if (h->priority > highest) {
                    message_stop_all_playing();
                } else if (h->priority < lowest) {
                    return;
                }
            } else {
                return;
            }
        } else {
            // Mission messages give way only to a built-in one, and only if all of them have low
            // priority. Another mission message waits its turn, whatever its priority.
            if (any_builtin || !h_builtin) {
                return;
            }
            if (highest != MESSAGE_PRIORITY_LOW) {
                return;
            }
            message_stop_all_playing();
        }
    }

    // Start the candidate.
    if (Num_messages_playing >= MAX_PLAYING_MESSAGES) {
        return;
    }
    // The sender is looked up by name at the start of playback, not when queueing, since the ship
    // may have gone while the message waited.
    Message_shipnum = ship_find_by_name(h->who_from, 0);
    if ((h->flags & MQF_SENDER_MUST_LIVE) && Message_shipnum < 0) {
        message_queue_remove_front();
        return;
    }
    if (Message_shipnum >= 0) {
        // A ship says one thing at a time: its next message stays at the front of the queue until
        // the current one has ended.
        for (int i = 0; i < Num_messages_playing; i++) {
            if (Playing_messages[i].shipnum == Message_shipnum) {
                return;
            }
        }
    }

    // The slot is filled before the count is raised, so the loop in message_play_anim that stops
    // the other faces does not reach it.
    playing_message *pm = &Playing_messages[Num_messages_playing];
    playing_message_clear(pm);
    pm->id = h->message_num;
    pm->priority = h->priority;
    pm->shipnum = Message_shipnum;
    pm->builtin_type = h->builtin_type;
    Message_wave_duration = 0;

    char text[MESSAGE_EXPANDED_LENGTH];
    training_message_expand(text, (int)sizeof(text), h->special_message ? h->special_message
                                                                        : Messages[h->message_num].message);

    // A message that cannot be heard is still used up: it takes a slot without picture or voice,
    // which the next call retires, and is not repeated later.
    bool heard = gameseq_get_state() == GS_STATE_GAME_PLAY && message_comm_state() != 0;
    if (heard && h->builtin_type == MESSAGE_DEATH) {
        const int scream_classes = SCF_FIGHTER | SCF_BOMBER | SCF_SUPPORT | SCF_ESCAPEPOD;
        const ship *sender = Message_shipnum >= 0 ? &Ships[Message_shipnum] : nullptr;
        // Only small craft and escape pods scream. A death message whose sender cannot be found is
        // not heard either.
        heard = sender && sender->ship_class >= 0 && sender->ship_class < MAX_SHIP_CLASSES &&
                (Ship_classes[sender->ship_class].flags & scream_classes);
    }
    if (heard) {
        // The voice goes first because it sets Message_wave_duration, which both the face's start
        // frame and the text distortion read.
        message_play_wave(h, pm);
        message_play_anim(h, pm);
        if (message_distortion_applies()) {
            message_maybe_distort_text(text);
        }
        hud_message_printf_from(h->source, "%s: %s", h->who_from, text);
        if (Message_shipnum >= 0) {
            hud_transmit_ring_add(Message_shipnum);
        }
    }
    Num_messages_playing++;
    // Comes last: it clears the entry that h points to and frees the text it owns.
    message_queue_remove_front();
}

// Mutes and restores the voice in steps, and is meant to be called repeatedly while messages play.
// It does nothing unless the voice of each playing slot is sounding.
void message_maybe_distort()
{
    if (Num_messages_playing == 0) {
        return;
    }
    for (int i = 0; i < Num_messages_playing; i++) {
        if (!snd_is_playing(Playing_messages[i].wave)) {
            return;
        }
    }
    for (int i = 0; i < Num_messages_playing; i++) {
        if (!message_distortion_applies()) {
            return;
        }
        const int was_muted = Distort_muted;
        if (Distort_next != 0 && timestamp_passed(Distort_next)) {
            // A step lasts its share of the voice: 4000 ms at 0.25 gives 1000 ms. Then the pattern
            // moves on and the mute flips.
            Distort_next = timestamp((int)(Message_wave_duration * Distort_patterns[Distort_row][Distort_index]));
            Distort_index = (Distort_index + 1) % MAX_DISTORT_LEVELS;
            Distort_muted = !Distort_muted;
        }
        if (was_muted != Distort_muted) {
            snd_set_volume(Playing_messages[i].wave, Distort_muted ? 0.0f : Master_sound_volume);
        }
    }
}

// Playing messages are stopped before their sounds are unloaded and their animations freed, since
// a picture cannot be freed while it plays. Built-in voices are unloaded too and load again on
// their next use.
void message_kill_all()
{
    training_messages_kill();

    for (int i = 0; i < Num_messages_playing; i++) {
        playing_message_stop(&Playing_messages[i], true);
        Playing_messages[i].shipnum = -1;
    }
    Num_messages_playing = 0;

    for (int i = 0; i < Num_message_waves; i++) {
        if (Message_waves[i].num >= 0) {
            snd_unload(Message_waves[i].num);
            Message_waves[i].num = -1;
        }
    }
    // Every head animation goes, whether the talking-head gauge is on or
    // not: one kept here would be forgotten by the next level start with
    // its file still open.
    for (int i = 0; i < Num_message_avis; i++) {
        message_anim_release(&Message_avis[i].anim);
    }
    // Only the texts are freed. The entries and their count stay until messages_init resets the
    // queue.
    for (message_queue_entry &q : Message_queue) {
        if (q.special_message) {
            mem_free(q.special_message);
            q.special_message = nullptr;
        }
    }
}

// Counts slots, not sound: a message nobody could hear also counts until its slot is retired.
int message_anything_playing()
{
    return Num_messages_playing > 0 ? 1 : 0;
}

int message_head_anim_playing()
{
    for (int i = 0; i < Num_messages_playing; i++) {
        if (Playing_messages[i].anim && anim_playing(Playing_messages[i].anim)) {
            return 1;
        }
    }
    return 0;
}

// Returns 1 if the message is to be dropped on this machine: the index is out of range, or a team
// game has it marked for the other team. Outside multiplayer it returns 0 without checking the
// index.
int message_filter_multi(int msgnum)
{
    if (!game_is_multiplayer()) {
        return 0;
    }
    if (msgnum < 0 || msgnum >= Num_messages) {
        return 1;
    }
    const int team = Messages[msgnum].multi_team;
    if (team >= 0 && multi_team_game() && local_net_player && local_net_player->team != team) {
        return 1;
    }
    return 0;
}
