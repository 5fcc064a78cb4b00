// Briefing and debriefing records: the mission file readers, freeing, the
// stage voices and the automatic advance of the briefing.

#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"

#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "missionui/missionbrief.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

// Fills fixed per-team records for command briefings, briefings and debriefings, then drives the
// voices and timing of the current briefing stage. The briefing and debriefing readers release the
// earlier texts before refilling, and read surplus stages into a spare that is freed at once, so
// the parser stays in step with the text. Voice loading works through the Briefing pointer, which
// must point to a record first, and keeps stream handles in Brief_voices under the same stage
// numbers. Playing a voice sets flags that brief_time_to_advance reads together with the elapsed
// time; brief_voice_state_reset clears them.
briefing Briefings[MAX_TEAM_BRIEFINGS];
debriefing Debriefings[MAX_TEAM_BRIEFINGS];
cmd_brief Cmd_briefs[MAX_TEAM_BRIEFINGS];
briefing *Briefing = nullptr;
debriefing *Debriefing = nullptr;
cmd_brief *Cur_cmd_brief = nullptr;
// Next unused icon id. It restarts at 1 with each briefing read and stays above every explicit id
// read so far.
int Cur_brief_id = 1;

int Brief_current_stage = -1;
int Brief_stage_shown = 0;
float Brief_text_wipe_time = 0.0f;
int Num_brief_text_lines[MAX_TEXT_STREAMS];

// -1 means no stream. The play, stop and close code takes 0 and up as open handles, so a zeroed
// slot would be mistaken for a stream.
int Brief_voices[MAX_BRIEF_STAGES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int Brief_voice_started = 0;
int Brief_voice_ended = 0;
// Milliseconds, restarted when the voice is found to have ended, so it measures either the showing
// time or the pause after the voice.
int Brief_stage_elapsed = 0;
int Briefing_voice_enabled = 1;

// Stage text colours the map drawing adds to the standard ones.
static color Brief_color_green;
static color Brief_color_red;
static color Brief_color_legacy_neutral;

// Set once cmd_brief_reset has run: before that the stage counts are not
// trusted.
static int Cmd_brief_reset_done = 0;

// Voice attempts outside multiplayer: a stream may not open at the first try
// while other streams are being closed.
#define BRIEF_VOICE_OPEN_ATTEMPTS 6

// Automatic advance: the pause after a voice ends, and the shortest showing
// time of a stage without voice and its time per text line.
#define BRIEF_VOICE_END_PAUSE_MS 1000
#define BRIEF_MIN_STAGE_MS 5000
#define BRIEF_MS_PER_LINE 3500

// ---------------------------------------------------------------------------
// Life cycle

// Every record as at program start: no texts, no icons, formulas unset.
struct brief_records_init {
    brief_records_init()
    {
        for (briefing &b : Briefings) {
            memset(&b, 0, sizeof(b));
            for (brief_stage &s : b.stages) {
                s.formula = -1;
            }
        }
        for (debriefing &d : Debriefings) {
            memset(&d, 0, sizeof(d));
            for (debrief_stage &s : d.stages) {
                s.formula = -1;
            }
        }
    }
};
// Runs during static initialisation. It must stay below the arrays it fills, because objects in
// one source are constructed in order of definition.
static brief_records_init Brief_records_init;

// Walks the whole stage array rather than num_stages, so allocations are found even when the count
// is lower than what was read. Pointers are nulled and counts zeroed together, so a second call
// frees nothing twice and no count refers to a freed array.
void briefs_free()
{
    for (briefing &b : Briefings) {
        b.num_stages = 0;
        for (brief_stage &s : b.stages) {
            mem_free(s.text);
            s.text = nullptr;
            mem_free(s.icons);
            s.icons = nullptr;
            s.num_icons = 0;
            mem_free(s.lines);
            s.lines = nullptr;
            s.num_lines = 0;
        }
    }
}

// Leaves num_stages alone, unlike briefs_free; the counts are set by brief_common_init or by the
// next mission_parse_debriefing.
void debriefs_free()
{
    for (debriefing &d : Debriefings) {
        for (debrief_stage &s : d.stages) {
            mem_free(s.text);
            s.text = nullptr;
            mem_free(s.recommendation_text);
            s.recommendation_text = nullptr;
        }
    }
}

// Must run before codes 6 to 8 of brief_text_color are drawn, since those three colours are set up
// here.
void brief_common_init()
{
    gr_init_alphacolor(&Brief_color_green, 50, 100, 50, 255, AC_TYPE_HALF);
    gr_init_alphacolor(&Brief_color_red, 140, 20, 20, 255, AC_TYPE_HALF);
    gr_init_alphacolor(&Brief_color_legacy_neutral, 255, 0, 0, 176, AC_TYPE_HALF);
    briefs_free();
    debriefs_free();
    // debriefs_free does not touch the counts, so they are cleared here to match the freed texts.
    for (debriefing &d : Debriefings) {
        d.num_stages = 0;
    }
}

// Also clears the Briefing pointer, so voice loading does nothing until a record is chosen again.
// Restarting the id counter keeps the ids of one mission from continuing those of another.
void brief_reset()
{
    briefs_free();
    Briefing = nullptr;
    Cur_brief_id = 1;
}

void debrief_reset()
{
    debriefs_free();
    Debriefing = nullptr;
}

// Returns a pointer to a shared colour that the caller must not free. Codes outside 1 to 8,
// including 0 and negatives, give silver.
color *brief_text_color(int code)
{
    switch (code) {
    case 1: return &alpha_color_white;
    case 2: return &alpha_color_red;
    case 3: return &alpha_color_green;
    case 4: return &alpha_color_sea_green;
    case 5: return &alpha_color_blue;
    case 6: return &Brief_color_green;
    case 7: return &Brief_color_red;
    case 8: return &Brief_color_legacy_neutral;
    default: return &alpha_color_silver;
    }
}

// ---------------------------------------------------------------------------
// Readers

// Reads the rest of the line into a voice or file name slot.
static void read_line_name(char *out, int size)
{
    stuff_string(out, STUFF_FILESPEC, size);
}

// A multi-line text up to "$end_multi_text" of at most max characters that
// is read and dropped.
static void skip_multi_text(int max)
{
    // The extra character holds the terminating null. The text is allocated just to move the
    // parser past it, and freed straight away.
    char *text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, max + 1);
    mem_free(text);
}

// A missing section is accepted silently, but once the heading is found all six voice and text
// pairs must be there in the order of the table.
void mission_parse_briefing_info()
{
    if (!optional_string("#Briefing Info")) {
        return;
    }
    // An old section: its texts are read and dropped.
    char line[BRIEF_STAGE_TEXT_MAX];
    static const char *const keys[][2] = {
        {"$Briefing Voice 1:", "$Briefing Text 1:"},     {"$Briefing Voice 2:", "$Briefing Text 2:"},
        {"$Briefing Voice 3:", "$Briefing Text 3:"},     {"$Debriefing Voice 1:", "$Debriefing Text 1:"},
        {"$Debriefing Voice 2:", "$Debriefing Text 2:"}, {"$Debriefing Voice 3:", "$Debriefing Text 3:"},
    };
    for (const auto &pair : keys) {
        required_string(pair[0]);
        stuff_string(line, STUFF_FILESPEC, sizeof(line));
        required_string(pair[1]);
        stuff_string(line, STUFF_BRIEFING_TEXT, sizeof(line));
    }
}

// Frees just the stages counted by num_stages, with the count held to the array bounds. The counts
// are zeroed afterwards in any case, because the freeing loop needs the old values.
void cmd_brief_reset()
{
    if (Cmd_brief_reset_done) {
        for (cmd_brief &cb : Cmd_briefs) {
            const int count = cb.num_stages < 0 ? 0 : (cb.num_stages > MAX_CMD_BRIEF_STAGES ? MAX_CMD_BRIEF_STAGES
                                                                                           : cb.num_stages);
            for (int i = 0; i < count; i++) {
                mem_free(cb.stages[i].text);
                cb.stages[i].text = nullptr;
            }
        }
    }
    Cmd_brief_reset_done = 1;
    for (cmd_brief &cb : Cmd_briefs) {
        cb.num_stages = 0;
    }
}

// Fills one team's record and leaves Cur_cmd_brief pointing to it. A team number out of range
// falls back to record 0, replacing what that record held.
void mission_parse_cmd_brief(int team)
{
    if (team < 0 || team >= MAX_TEAM_BRIEFINGS) {
        team = 0;
    }
    Cur_cmd_brief = &Cmd_briefs[team];
    cmd_brief *cb = Cur_cmd_brief;
    // Texts of an earlier read of this record go before it is refilled.
    for (int i = 0; i < cb->num_stages && i < MAX_CMD_BRIEF_STAGES; i++) {
        mem_free(cb->stages[i].text);
        cb->stages[i].text = nullptr;
    }
    cb->num_stages = 0;

    required_string("#Command Briefing");
    while (optional_string("$Stage Text:")) {
        cmd_brief_stage spare;
        memset(&spare, 0, sizeof(spare));
        // Decided before reading, so a surplus stage is still parsed completely and the next
        // "$Stage Text:" is found where it is expected.
        const bool full = cb->num_stages >= MAX_CMD_BRIEF_STAGES;
        cmd_brief_stage *stage = full ? &spare : &cb->stages[cb->num_stages];
        // Clears leftovers of an earlier read; without it a stage lacking "+Wave Filename:" would
        // keep the old voice name.
        memset(stage, 0, sizeof(*stage));
        stage->text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, CMD_BRIEF_TEXT_MAX + 1);
        required_string("$Ani Filename:");
        read_line_name(stage->ani_filename, BRIEF_VOICE_LENGTH);
        if (optional_string("+Wave Filename:")) {
            read_line_name(stage->wave_filename, BRIEF_VOICE_LENGTH);
        }
        // These come after the memset, which would leave 0 in both instead of -1.
        stage->anim_ref = -1;
        stage->wave = -1;
        if (full) {
            parse_error_report(0, "Too many command briefing stages; the limit is %d. The stage is ignored.\n",
                               MAX_CMD_BRIEF_STAGES);
            mem_free(spare.text);
            continue;
        }
        // Counted only once all its fields are read, so num_stages covers complete stages.
        cb->num_stages++;
    }
}

// The id of an icon without "+id:" in a later stage: the last icon of the
// earlier stages with the same label, else a new id.
static int brief_icon_id_by_label(const briefing *b, int stage, const char *label)
{
    int id = -1;
    for (int s = 0; s < stage; s++) {
        const brief_stage *bs = &b->stages[s];
        for (int i = 0; i < bs->num_icons; i++) {
            if (!strcasecmp(bs->icons[i].label, label)) {
                id = bs->icons[i].id;
            }
        }
    }
    return id;
}

// One icon after "$start_icon" into icon (stage is its stage number).
static void parse_brief_icon(const briefing *b, int stage, brief_icon *icon)
{
    // The target may be freshly allocated, uninitialised memory or a spare on the stack, so fields
    // that are not read must be zeroed here.
    memset(icon, 0, sizeof(*icon));

    required_string("$type:");
    stuff_int(&icon->type);

    char name[NAME_LENGTH];
    required_string("$team:");
    stuff_string(name, STUFF_NAME, NAME_LENGTH);
    icon->team = iff_lookup_by_name(name);
    if (icon->team < 0) {
        // Reports the name but carries on; the icon keeps the negative team number from the
        // lookup.
        parse_error_report(0, "Unable to find [%s] in %s list.\n", name, "team name");
    }

    required_string("$class:");
    stuff_string(name, STUFF_NAME, NAME_LENGTH);
    icon->ship_class = ship_class_lookup_by_name(name);

    required_string("$pos:");
    stuff_vec3d(&icon->pos);

    icon->label[0] = '\0';
    if (optional_string("$label:")) {
        stuff_string(icon->label, STUFF_NAME, BRIEF_LABEL_LENGTH);
    }

    if (optional_string("+id:")) {
        stuff_int(&icon->id);
        // Keeps the counter ahead of explicit ids. With the counter at 1, "+id: 7" moves it to 8,
        // and the next new id is 8. An explicit id below the counter leaves it as it is.
        if (icon->id >= Cur_brief_id) {
            Cur_brief_id = icon->id + 1;
        }
    } else {
        // The first stage has nothing to look back to. The current stage is not searched, so two
        // icons that share a label there and match no earlier stage get different ids.
        icon->id = stage > 0 ? brief_icon_id_by_label(b, stage, icon->label) : -1;
        if (icon->id < 0) {
            icon->id = Cur_brief_id++;
        }
    }

    icon->flags = 0;
    int value = 0;
    required_string("$hlight:");
    stuff_int(&value);
    // The flag needs a value above 0; zero and negative numbers leave it clear.
    if (value > 0) {
        icon->flags |= BRIEF_ICON_HIGHLIGHT;
    }
    if (optional_string("$mirror:")) {
        stuff_int(&value);
        if (value > 0) {
            icon->flags |= BRIEF_ICON_MIRROR;
        }
    }

    required_string("$multi_text");
    skip_multi_text(BRIEF_ICON_TEXT_MAX);
    required_string("$end_icon");
}

// A count from the file, bounded to 0..max with a warning naming what.
static int bounded_count(int count, int max, const char *what)
{
    if (count < 0) {
        parse_error_report(0, "A stage gives %d %s; none are kept.\n", count, what);
        return 0;
    }
    if (count > max) {
        parse_error_report(0, "A stage gives %d %s; only %d are kept.\n", count, what, max);
        return max;
    }
    return count;
}

// Keeps the lines that join two icons of the stage, in a new array of the
// stage; the others are dropped with a warning.
static void brief_stage_set_lines(brief_stage *bs, const std::vector<brief_line> &lines)
{
    for (const brief_line &line : lines) {
        if (line.start_icon < 0 || line.start_icon >= bs->num_icons || line.end_icon < 0 ||
            line.end_icon >= bs->num_icons) {
            parse_error_report(0, "Briefing line from icon %d to icon %d does not join two icons of its stage; it "
                                  "is dropped.\n",
                               line.start_icon, line.end_icon);
            continue;
        }
        if (!bs->lines) {
            // Allocated at the first valid line with room for all candidates, so it never has to
            // grow. Of 4 lines with 1 bad, the array has room for 4 and num_lines ends at 3. With
            // no valid line it stays null.
            bs->lines = (brief_line *)mem_alloc(sizeof(brief_line) * lines.size());
        }
        bs->lines[bs->num_lines++] = line;
    }
}

// One stage after "$start_stage" into bs (stage is its number in b).
static void parse_brief_stage(briefing *b, int stage, brief_stage *bs)
{
    required_string("$multi_text");
    bs->text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, BRIEF_STAGE_TEXT_MAX + 1);
    required_string("$voice:");
    read_line_name(bs->voice, BRIEF_VOICE_LENGTH);
    required_string("$camera_pos:");
    stuff_vec3d(&bs->camera_pos);
    required_string("$camera_orient:");
    stuff_matrix(&bs->camera_orient);
    required_string("$camera_time:");
    stuff_int(&bs->camera_time);

    // The lines name icons that come later: they join the stage once its
    // icons are known (and never when the read is abandoned before).
    std::vector<brief_line> lines;
    int line_count = 0;
    if (optional_string("$num_lines:")) {
        stuff_int(&line_count);
        const int capacity = bounded_count(line_count, MAX_BRIEF_STAGE_LINES, "lines");
        for (int i = 0; i < line_count; i++) {
            brief_line line;
            required_string("$line_start:");
            stuff_int(&line.start_icon);
            required_string("$line_end:");
            stuff_int(&line.end_icon);
            // Lines beyond the limit are read but not kept; skipping the reads would leave their
            // keys in front of "$num_icons:".
            if (i < capacity) {
                lines.push_back(line);
            }
        }
    }

    int icon_count = 0;
    required_string("$num_icons:");
    stuff_int(&icon_count);
    const int icon_capacity = bounded_count(icon_count, MAX_BRIEF_STAGE_ICONS, "icons");
    // With a count of zero or less no array is made, and any icons that still follow go to the
    // spare.
    if (icon_capacity > 0) {
        bs->icons = (brief_icon *)mem_alloc(sizeof(brief_icon) * (size_t)icon_capacity);
    }

    bs->flags = 0;
    if (optional_string("$flags:")) {
        stuff_int(&bs->flags);
    }
    // The default for a stage without "$formula:"; otherwise the 0 from the caller's memset would
    // stand as its formula.
    bs->formula = Sexp_locked_true;
    if (optional_string("$formula:")) {
        bs->formula = sexp_parse_from_text();
    }

    bool warned = false;
    // Looks at which key comes next without consuming it, so the matching required_string must
    // follow here and after the loop. The real number of icons is decided by this loop, not by
    // "$num_icons:".
    while (required_string_either("$end_stage", "$start_icon")) {
        required_string("$start_icon");
        brief_icon spare;
        const bool full = bs->num_icons >= icon_capacity;
        // Parsed straight into its slot. The slot is not counted until the icon is complete, so
        // num_icons never covers a half-read one.
        parse_brief_icon(b, stage, full ? &spare : &bs->icons[bs->num_icons]);
        if (full) {
            // One warning per stage, however many icons are surplus.
            if (!warned) {
                parse_error_report(0, "Briefing stage has more icons than its $num_icons: %d; the rest are "
                                      "ignored.\n",
                                   icon_count);
                warned = true;
            }
            continue;
        }
        bs->num_icons++;
    }
    required_string("$end_stage");
    brief_stage_set_lines(bs, lines);
}

void mission_parse_briefing(int import_flag)
{
    // Files of the older format are never read: icon types stay as written.
    (void)import_flag;
    // Frees through the old records before any of them is refilled, and restarts the icon ids.
    brief_reset();

    int read = 0;
    // Stops at the number of teams, at the size of the array or at the first missing section,
    // whichever comes first.
    while (read < Num_teams && read < MAX_TEAM_BRIEFINGS && optional_string("#Briefing")) {
        briefing *b = &Briefings[read];
        required_string("$start_briefing");
        required_string("$num_stages:");
        stuff_int(&b->num_stages);
        if (b->num_stages < 0 || b->num_stages > MAX_BRIEF_STAGES) {
            parse_error_report(0, "A briefing gives %d stages; it holds at most %d.\n", b->num_stages,
                               MAX_BRIEF_STAGES);
            // Brought into range so that later loops over num_stages stay inside the array: -2
            // becomes 0, and anything too high becomes MAX_BRIEF_STAGES.
            b->num_stages = b->num_stages < 0 ? 0 : MAX_BRIEF_STAGES;
        }

        int stage = 0;
        while (required_string_either("$end_briefing", "$start_stage")) {
            required_string("$start_stage");
            if (stage >= MAX_BRIEF_STAGES) {
                // Read into a spare stage so the file stays in step, then let go.
                brief_stage spare;
                memset(&spare, 0, sizeof(spare));
                parse_error_report(0, "Too many briefing stages; the limit is %d. The stage is ignored.\n",
                                   MAX_BRIEF_STAGES);
                // The stage number stays at the limit for each surplus stage, so the label search
                // covers the kept stages and does not run past the array.
                parse_brief_stage(b, stage, &spare);
                mem_free(spare.text);
                mem_free(spare.icons);
                mem_free(spare.lines);
                continue;
            }
            brief_stage *bs = &b->stages[stage];
            mem_free(bs->text);
            mem_free(bs->icons);
            mem_free(bs->lines);
            memset(bs, 0, sizeof(*bs));
            parse_brief_stage(b, stage, bs);
            stage++;
        }
        required_string("$end_briefing");
        read++;
    }

    // Reached after all sections present have been read; one briefing for two teams ends here with
    // read at 1.
    if (read < Num_teams) {
        Error("Not enough briefings in mission file.  There are %d teams and only %d briefings.", Num_teams, read);
    }
}

void mission_parse_debriefing()
{
    debrief_reset();

    int read = 0;
    while (read < Num_teams && read < MAX_TEAM_BRIEFINGS && optional_string("#Debriefing_info")) {
        debriefing *d = &Debriefings[read];
        required_string("$Num stages:");
        stuff_int(&d->num_stages);
        if (d->num_stages < 0 || d->num_stages > MAX_DEBRIEF_STAGES) {
            parse_error_report(0, "A debriefing gives %d stages; it holds at most %d.\n", d->num_stages,
                               MAX_DEBRIEF_STAGES);
            d->num_stages = d->num_stages < 0 ? 0 : MAX_DEBRIEF_STAGES;
        }

        int stage = 0;
        // Peeks at the next key, so the stages end at the first text that is not a formula,
        // without needing an end marker.
        while (check_for_string("$Formula") && !check_for_string("#")) {
            debrief_stage spare;
            // The spare must be zeroed because the two frees below run on it as well, and would
            // otherwise get stray pointers.
            memset(&spare, 0, sizeof(spare));
            const bool full = stage >= MAX_DEBRIEF_STAGES;
            debrief_stage *ds = full ? &spare : &d->stages[stage];
            mem_free(ds->text);
            mem_free(ds->recommendation_text);
            memset(ds, 0, sizeof(*ds));

            required_string("$Formula:");
            ds->formula = sexp_parse_from_text();
            required_string("$multi text");
            ds->text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, DEBRIEF_TEXT_MAX + 1);
            required_string("$Voice:");
            read_line_name(ds->voice, BRIEF_VOICE_LENGTH);
            required_string("$Recommendation text:");
            ds->recommendation_text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, RECOMMENDATION_TEXT_MAX + 1);
            if (full) {
                parse_error_report(0, "Too many debriefing stages; the limit is %d. The stage is ignored.\n",
                                   MAX_DEBRIEF_STAGES);
                mem_free(spare.text);
                mem_free(spare.recommendation_text);
                continue;
            }
            stage++;
        }
        read++;
    }

    if (read < Num_teams) {
        Error("Not enough debriefings for mission.  There are %d teams and only %d debriefings;\n", Num_teams, read);
    }
}

// ---------------------------------------------------------------------------
// Stage voices

// Whether the stage of Briefing has a voice file named.
static bool brief_stage_has_voice(int stage)
{
    if (!Briefing || stage < 0 || stage >= MAX_BRIEF_STAGES || stage >= Briefing->num_stages) {
        return false;
    }
    // Compares four characters without regard to case, so "None" and "none.wav" both count as no
    // voice, as does an empty name.
    return strncasecmp(Briefing->stages[stage].voice, "none", 4) != 0 && Briefing->stages[stage].voice[0];
}

// The voice stream of a stage, -1 for none or a stage out of range.
static int brief_voice_handle(int stage)
{
    if (stage < 0 || stage >= MAX_BRIEF_STAGES) {
        return -1;
    }
    return Brief_voices[stage];
}

void brief_voices_init()
{
    for (int &handle : Brief_voices) {
        handle = -1;
    }
}

// Each named voice overwrites its slot without closing what was there, so brief_voices_close or
// brief_voices_init belongs before it. Slots of stages without a voice keep their value. When all
// attempts fail the slot becomes -1, and the stage is then timed by its text.
void brief_voices_load()
{
    if (!Briefing) {
        return;
    }
    // In multiplayer a failed open is not repeated.
    const int attempts = game_is_multiplayer() ? 1 : BRIEF_VOICE_OPEN_ATTEMPTS;
    for (int stage = 0; stage < Briefing->num_stages && stage < MAX_BRIEF_STAGES; stage++) {
        if (!brief_stage_has_voice(stage)) {
            continue;
        }
        int handle = -1;
        for (int attempt = 0; attempt < attempts && handle < 0; attempt++) {
            handle = audio_stream_open(Briefing->stages[stage].voice, ASF_VOICE);
        }
        Brief_voices[stage] = handle;
    }
}

// Can be called repeatedly: closed slots become -1 and are passed over the next time.
void brief_voices_close()
{
    for (int &handle : Brief_voices) {
        if (handle >= 0) {
            audio_stream_close(handle, 0);
        }
        handle = -1;
    }
}

// Does nothing for a stream already playing, so calling it every frame does not restart the voice.
// Brief_voice_started is set only when play is actually requested, since the advance code relies
// on it to tell "not begun" from "finished".
void brief_voice_play(int stage)
{
    const int handle = brief_voice_handle(stage);
    if (handle < 0 || !Briefing_voice_enabled || audio_stream_is_playing(handle)) {
        return;
    }
    audio_stream_play(handle, Master_voice_volume, 0);
    Brief_voice_started = 1;
}

// Leaves the started and ended flags as they are; brief_voice_state_reset clears those.
void brief_voice_stop(int stage)
{
    const int handle = brief_voice_handle(stage);
    if (handle >= 0) {
        audio_stream_stop(handle, 1, 0);
    }
}

void brief_voice_pause(int stage)
{
    const int handle = brief_voice_handle(stage);
    if (handle >= 0) {
        audio_stream_pause(handle);
    }
}

void brief_voice_unpause(int stage)
{
    const int handle = brief_voice_handle(stage);
    if (handle >= 0) {
        audio_stream_unpause(handle);
    }
}

// Belongs with a change of stage. A started flag left from the previous stage would make a voice
// that has not begun yet look finished.
void brief_voice_state_reset()
{
    Brief_voice_started = 0;
    Brief_voice_ended = 0;
    Brief_stage_elapsed = 0;
    Brief_text_wipe_time = 0.0f;
}

void brief_forget_stage()
{
    Brief_current_stage = -1;
}

// ---------------------------------------------------------------------------
// Automatic advance

int brief_time_to_advance(int stage, float frametime)
{
    // Leaves before the time is added, so a closeup, or a period with automatic advance off, does
    // not count towards the stage.
    if (brief_closeup_active() || !Player || !Player->auto_advance) {
        return 0;
    }
    // Seconds to whole milliseconds, rounded: 0.25 adds 250.
    Brief_stage_elapsed += (int)lroundf(frametime * 1000.0f);
    if (Brief_voice_paused) {
        return 0;
    }

    const int handle = brief_voice_handle(stage);
    if (handle >= 0 && Briefing_voice_enabled) {
        // A silent stream means the end only if it was started before. The ended flag makes this
        // happen once; otherwise the timer would go back to 0 every frame and the pause would
        // never pass.
        if (Brief_voice_started && !audio_stream_is_playing(handle) && !Brief_voice_ended) {
            Brief_voice_ended = 1;
            Brief_stage_elapsed = 0;
        }
        // While the voice plays the text length plays no part. After it ends, 1000 ms is still too
        // early and 1001 ms advances.
        return (Brief_voice_ended && Brief_stage_elapsed > BRIEF_VOICE_END_PAUSE_MS) ? 1 : 0;
    }

    // Reached without a usable voice, for instance when voices were switched off after this one
    // had ended; the short pause then still applies.
    if (Brief_voice_ended && Brief_stage_elapsed > BRIEF_VOICE_END_PAUSE_MS) {
        return 1;
    }
    const int lines = Num_brief_text_lines[0];
    // One line gives 3500 and is raised to 5000, two lines give 7000, and a line count of zero or
    // below also ends at 5000.
    int needed = BRIEF_MS_PER_LINE * (lines > 0 ? lines : 0);
    if (needed < BRIEF_MIN_STAGE_MS) {
        needed = BRIEF_MIN_STAGE_MS;
    }
    // Elapsed time alone is not enough: Brief_stage_shown must be set too.
    return (Brief_stage_shown && Brief_stage_elapsed > needed) ? 1 : 0;
}
