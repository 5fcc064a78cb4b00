// The game sound tables.

#include "gamesnd/gamesnd.h"
#include "gamesnd/gamesnd_internal.h"

#include "globalincs/systemvars.h"
#include "localization/localize.h"
#include "parse/parselo.h"
#include "species_defs/species_defs.h"

#include <string>
#include <strings.h>

namespace {

// Until the table is read the fixed numbers name these empty entries.
game_sound_entry Snds_builtin[MIN_GAME_SOUNDS];
game_sound_entry Snds_iface_builtin[MIN_INTERFACE_SOUNDS];
int Snds_iface_handle_builtin[MIN_INTERFACE_SOUNDS];

// True while the three table pointers hold heap blocks. It decides whether they may be freed,
// since the built-in arrays they otherwise point at must never reach mem_free or mem_realloc.
bool Gamesnd_allocated = false;

const char *const SOUNDS_TABLE = "sounds.tbl";

// Resets the file name, the load ids and the flags only; the other fields keep their values. A
// loaded id is dropped without being unloaded, so unload first when the entry may be in use.
void gamesnd_clear_entry(game_sound_entry *gs)
{
    gs->filename[0] = '\0';
    gs->id = -1;
    gs->id_sig = -1;
    gs->flags = 0;
}

// Grows a table by GAMESND_GROWTH entries once rows_read reaches its capacity.
void gamesnd_grow_table(game_sound_entry **table, int *capacity, int rows_read, int **handles)
{
    // Runs after a row is counted, so there is a free slot before the next row is parsed. With 202
    // slots, row 201 changes nothing, while row 202 grows the table to 207 even if no row follows.
    if (rows_read < *capacity) {
        return;
    }
    const int new_capacity = *capacity + GAMESND_GROWTH;
    *table = (game_sound_entry *)mem_realloc(*table, sizeof(game_sound_entry) * (size_t)new_capacity);
    // Reallocation leaves the added slots uninitialised. They are zeroed and cleared here because
    // those no row fills stay within the table's count and are visited by the preload and unload
    // loops.
    for (int i = *capacity; i < new_capacity; i++) {
        memset(&(*table)[i], 0, sizeof(game_sound_entry));
        gamesnd_clear_entry(&(*table)[i]);
    }
    if (handles) {
        *handles = (int *)mem_realloc(*handles, sizeof(int) * (size_t)new_capacity);
        for (int i = *capacity; i < new_capacity; i++) {
            (*handles)[i] = -1;
        }
    }
    *capacity = new_capacity;
}

// One row after its token: number, file (or "empty"), preload, volume, 3-D
// flag and, with it, the two distances. The rest of the line is ignored.
void gamesnd_parse_entry(game_sound_entry *gs)
{
    // The row's number is only stored. The slot is chosen by the row's position in its section, so
    // inserting or reordering rows changes which sound a fixed number plays.
    stuff_int(&gs->sig);
    stuff_string(gs->filename, STUFF_NAME, (int)sizeof(gs->filename), ",");
    // An "empty" row still takes up a slot, which keeps the numbers of the rows after it in step.
    if (!strcasecmp(gs->filename, "empty")) {
        gs->filename[0] = '\0';
        advance_to_eoln(nullptr);
        return;
    }
    // The name ends at the comma, which is still unread and has to be stepped over before the
    // numbers.
    if (*parse_ptr == ',') {
        parse_ptr++;
    }
    stuff_int(&gs->preload);
    stuff_float(&gs->default_volume);
    int is_3d = 0;
    stuff_int(&is_3d);
    if (is_3d) {
        gs->flags |= GAME_SND_USE_DS3D;
        stuff_int(&gs->min);
        stuff_int(&gs->max);
    } else {
        gs->min = 0;
        gs->max = 0;
    }
    advance_to_eoln(nullptr);
}

// One section of "$Name:" rows into a growable table.
void gamesnd_parse_section(const char *start, const char *end, game_sound_entry **table, int *capacity,
                           int **handles)
{
    required_string(start);
    int rows = 0;
    // The result 1 means "$Name:" comes next; the end marker leaves the loop. The entry's address
    // is taken afresh from *table for each row because growing may move the block.
    while (required_string_either(end, "$Name:") == 1) {
        required_string("$Name:");
        gamesnd_parse_entry(&(*table)[rows]);
        rows++;
        gamesnd_grow_table(table, capacity, rows, handles);
    }
    required_string(end);
}

void gamesnd_parse_flybys()
{
    required_string("#Flyby Sounds Start");

    const int species_count = (int)Species.size();
    std::vector<bool> missing((size_t)species_count, true);
    // Bounds the passes over the species list: a species found lowers it, one not found raises it.
    // With 3 species, a first pass that matches nothing brings it to 3, which still allows
    // another; a second brings it to 6 and ends the loop.
    int guard = 0;
    while (!check_for_string("#Flyby Sounds End") && guard <= species_count) {
        for (int i = 0; i < species_count; i++) {
            char token[NAME_LENGTH + 3];
            snprintf(token, sizeof(token), "$%s:", Species[(size_t)i].species_name);
            if (check_for_string(token)) {
                // The species' token appears twice in a row, first for the fighter sound and then
                // for the bomber sound. A lone row stops at the second required_string.
                required_string(token);
                gamesnd_parse_entry(&Species[(size_t)i].snd_flyby_fighter);
                required_string(token);
                gamesnd_parse_entry(&Species[(size_t)i].snd_flyby_bomber);
                missing[(size_t)i] = false;
                guard--;
            } else {
                guard++;
            }
        }
        // With no species no pass can match: the rows left are an error below.
        if (species_count == 0) {
            break;
        }
    }

    // Gathers every species without rows first, so that one fatal message lists them all.
    std::string names;
    for (int i = 0; i < species_count; i++) {
        if (missing[(size_t)i]) {
            names += Species[(size_t)i].species_name;
            names += "\n";
        }
    }
    if (!names.empty()) {
        Error("The following species are missing flyby sounds in sounds.tbl:\n%s", names.c_str());
    }

    required_string("#Flyby Sounds End");
}

// The entry matching name by file name: with a '.' in the entry's file, the
// name's first characters up to that position against the part before it.
int gamesnd_lookup_name(const char *name)
{
    // The lowest matching index wins. For an entry "laser.wav" the base is 5 characters, so
    // "laser", "LASER.ogg" and "laser2" all match it, whereas "lase" is too short.
    for (int i = 0; i < Num_game_sounds; i++) {
        const char *file = Snds[i].filename;
        const char *dot = strchr(file, '.');
        if (dot) {
            const size_t base = (size_t)(dot - file);
            if (strlen(name) >= base && !strncasecmp(name, file, base)) {
                return i;
            }
        } else if (!strcasecmp(name, file)) {
            return i;
        }
    }
    return -1;
}

void gamesnd_preload(int want_preload_flag, const char *busy_text)
{
    if (!Sound_enabled) {
        return;
    }
    for (int i = 0; i < Num_game_sounds; i++) {
        game_sound_entry *gs = &Snds[i];
        if (!gs->filename[0] || !strncasecmp(gs->filename, "none.wav", 4)) {
            continue;
        }
        // Both sides are reduced to true or false, so any nonzero preload value in the table
        // counts as set. The two public preload calls thus load disjoint sets of entries.
        if ((gs->preload != 0) != (want_preload_flag != 0)) {
            continue;
        }
        game_busy_tick(busy_text);
        gs->id = snd_load(gs);
    }
}

}  // namespace

game_sound_entry *Snds = Snds_builtin;
int Num_game_sounds = MIN_GAME_SOUNDS;
game_sound_entry *Snds_iface = Snds_iface_builtin;
int *Snds_iface_handle = Snds_iface_handle_builtin;
int Num_interface_sounds = MIN_INTERFACE_SOUNDS;

// Must run before rows are parsed, because growing needs heap blocks. Later calls keep the current
// sizes, including any growth, and only clear the entries.
void gamesnd_init_tables()
{
    if (!Gamesnd_allocated) {
        Num_game_sounds = MIN_GAME_SOUNDS;
        Num_interface_sounds = MIN_INTERFACE_SOUNDS;
        Snds = (game_sound_entry *)mem_alloc(sizeof(game_sound_entry) * MIN_GAME_SOUNDS);
        Snds_iface = (game_sound_entry *)mem_alloc(sizeof(game_sound_entry) * MIN_INTERFACE_SOUNDS);
        // Not zeroed like the other two blocks: the loop below sets each handle to -1, as 0 would
        // count as a play to stop.
        Snds_iface_handle = (int *)mem_alloc(sizeof(int) * MIN_INTERFACE_SOUNDS);
        memset(Snds, 0, sizeof(game_sound_entry) * MIN_GAME_SOUNDS);
        memset(Snds_iface, 0, sizeof(game_sound_entry) * MIN_INTERFACE_SOUNDS);
        Gamesnd_allocated = true;
    }
    for (int i = 0; i < Num_game_sounds; i++) {
        gamesnd_clear_entry(&Snds[i]);
    }
    for (int i = 0; i < Num_interface_sounds; i++) {
        gamesnd_clear_entry(&Snds_iface[i]);
        Snds_iface_handle[i] = -1;
    }
}

// Puts the pointers and counts back on the built-in arrays, so fixed numbers still index valid
// memory and a second call frees nothing. Loaded sounds are not unloaded here.
void gamesnd_close()
{
    if (Gamesnd_allocated) {
        mem_free(Snds);
        mem_free(Snds_iface);
        mem_free(Snds_iface_handle);
        Gamesnd_allocated = false;
    }
    Snds = Snds_builtin;
    Snds_iface = Snds_iface_builtin;
    Snds_iface_handle = Snds_iface_handle_builtin;
    Num_game_sounds = MIN_GAME_SOUNDS;
    Num_interface_sounds = MIN_INTERFACE_SOUNDS;
}

// The sections are read in a fixed order: game, interface, flyby. Species must already be filled,
// since the flyby tokens are built from its names. A parser abort is turned into a fatal error
// here.
void gamesnd_parse_soundstbl()
{
    gamesnd_init_tables();
    lcl_externalization_open();
    try {
        read_file_text(SOUNDS_TABLE, CF_TYPE_ANY);
        reset_parse();
        gamesnd_parse_section("#Game Sounds Start", "#Game Sounds End", &Snds, &Num_game_sounds, nullptr);
        gamesnd_parse_section("#Interface Sounds Start", "#Interface Sounds End", &Snds_iface,
                              &Num_interface_sounds, &Snds_iface_handle);
        gamesnd_parse_flybys();
    } catch (const parse_abort_exception &abort) {
        Error("Unable to parse sounds.tbl!  Code = %i.\n", abort.code);
    }
    lcl_externalization_close();
}

void gamesnd_preload_common_sounds()
{
    gamesnd_preload(1, "** preloading common game sounds **");
}

void gamesnd_preload_gameplay_sounds()
{
    gamesnd_preload(0, "** preloading gameplay sounds **");
}

// Ignores the preload flag, so the common sounds go too and need preloading again. Setting the id
// to -1 keeps a second call from unloading twice.
void gamesnd_unload_gameplay_sounds()
{
    for (int i = 0; i < Num_game_sounds; i++) {
        if (Snds[i].id != -1) {
            snd_unload(Snds[i].id);
            Snds[i].id = -1;
        }
    }
}

void gamesnd_unload_interface_sounds()
{
    for (int i = 0; i < Num_interface_sounds; i++) {
        if (Snds_iface[i].id != -1) {
            snd_unload(Snds_iface[i].id);
            Snds_iface[i].id = -1;
            Snds_iface[i].id_sig = -1;
        }
    }
}

int gamesnd_play_interface_sound(int n)
{
    if (n < 0 || n >= Num_interface_sounds) {
        return -1;
    }
    // Each interface sound has one remembered play, so repeating it restarts the sound instead of
    // layering it. Different sounds can still overlap.
    if (Snds_iface_handle[n] >= 0) {
        snd_stop(Snds_iface_handle[n]);
    }
    Snds_iface_handle[n] = snd_play(&Snds_iface[n], 0.0f, 1.0f, 1, false);
    return Snds_iface_handle[n];
}

int gamesnd_play_fail_sound()
{
    return gamesnd_play_interface_sound(SND_GENERAL_FAIL);
}

int gamesnd_play_highlight_sound()
{
    return gamesnd_play_interface_sound(SND_USER_OVER);
}

void gamesnd_parse_optional_index(const char *token, int *index, const char *object_name)
{
    if (!token || !index || !optional_string(token)) {
        return;
    }
    char name[NAME_LENGTH];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    // File names are tried before numbers: "12" is read as index 12 only if no file matches it. -1
    // is accepted silently as no sound, while 202 in a table of 202 entries warns and becomes -1.
    int result = gamesnd_lookup_name(name);
    if (result < 0) {
        result = atoi(name);
    }
    if (result < -1 || result >= Num_game_sounds) {
        Warning("%s sound index out of range on '%s'. Must be between 0 and %d. Forcing to -1 (Nonexistant sound).\n",
                token, object_name ? object_name : "", Num_game_sounds);
        result = -1;
    }
    *index = result;
}

int gamesnd_find_by_file_name(const char *name)
{
    if (!name) {
        return -1;
    }
    return gamesnd_lookup_name(name);
}
