/*
 * Collects option text from up to three sources, records which known options occur and with what
 * arguments, then copies the results into the Cmdline_* globals. cmdline_read_sources feeds text
 * to cmdline_match_options and cmdline_check_unknown, and cmdline_apply then reads the filled
 * records; parse_cmdline runs the two in that order. The option table and the records share one
 * index, and the list linking the records is built on first use. Results build up from call to
 * call until cmdline_reset clears records and settings together. Two options instead write a file,
 * a binary flag list or an HTML operator reference, and make cmdline_apply return false.
 */
#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"

#include "globalincs/pstypes.h"
#include "osapi/osalert.h"
#include "osapi/osapi.h"
#include "sexp/sexp.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

// ---- settings and their defaults -------------------------------------------

const char *Cmdline_connect = nullptr;
// The extra byte is for the terminator, since cmdline_copy_to_field may fill all
// CMDLINE_GAMENAME_LEN characters.
char Cmdline_gamename[CMDLINE_GAMENAME_LEN + 1] = "";
char Cmdline_password[CMDLINE_PASSWORD_LEN + 1] = "";
// Borrowed, like Cmdline_connect: it points at the option record's own argument or at a literal
// "", so it must not be freed from here. cmdline_reset and a further occurrence of the option both
// free that argument, and cmdline_apply has to run again before the pointer is used after such a
// change.
const char *Cmdline_allowabove = nullptr;
const char *Cmdline_allowbelow = nullptr;
int Cmdline_standalone = 0;
int Cmdline_startgame = 0;
// Has no option of its own; -connect, -startgame and -almission set it as a side effect.
int Cmdline_auto_multi = 0;
int Cmdline_closed = 0;
int Cmdline_restricted = 0;
// Stays at -1 when the option is absent. Non-zero defaults like this one are written a second time
// in cmdline_reset, so a new default has to go into both places.
int Cmdline_port = -1;
int Cmdline_multilog = 0;
int Cmdline_timeout = -1;
char Cmdline_almission[CMDLINE_MISSION_NAME_LEN + 1] = "";
int Cmdline_ingame_join = 0;
int Cmdline_mpnoreturn = 0;

int Cmdline_nosound = 0;
int Cmdline_nomusic = 0;
int Cmdline_snd_preload = 0;
int Cmdline_query_speech = 0;
int Cmdline_nomovies = 0;
int Cmdline_noscalevid = 0;

float Cmdline_spec_exp = 0.0f;
float Cmdline_clipdist = 1.0f;
float Cmdline_fov = 0.75f;
// Kept within 0 to 128 by cmdline_apply_special.
float Cmdline_ogl_spec = 80.0f;
float Cmdline_spec_static = 1.0f;
float Cmdline_spec_point = 1.0f;
float Cmdline_spec_tube = 1.0f;
int Cmdline_ambient_factor = 128;
int Cmdline_2d_poof = 0;
int Cmdline_alpha_env = 0;
int Cmdline_cell = 0;
int Cmdline_env = 0;
int Cmdline_jpgtga = 0;
int Cmdline_mipmap = 0;
int Cmdline_missile_lighting = 0;
int Cmdline_glow = 0;
int Cmdline_nomotiondebris = 0;
int Cmdline_spec = 0;
int Cmdline_pcx32 = 0;
int Cmdline_no_emissive_light = 0;
int Cmdline_cache_bitmaps = 0;
int Cmdline_img2dds = 0;
int Cmdline_no_fps_capping = 0;
int Cmdline_no_vsync = 0;
int Cmdline_nohtl = 0;
int Cmdline_noibx = 0;
int Cmdline_no_set_gamma = 0;
int Cmdline_novbo = 0;
int Cmdline_disable_fbo = 0;
int Cmdline_timerbar = 0;
int Cmdline_save_render_target = 0;
int Cmdline_window = 0;
int Cmdline_nograb = 0;

int Cmdline_ballistic_gauge = 0;
int Cmdline_dualscanlines = 0;
int Cmdline_orbradar = 0;
int Cmdline_rearm_timer = 0;
int Cmdline_targetinfo = 0;
float Cmdline_radar_reduce = 0.0f;
int Cmdline_3dwarp = 0;
int Cmdline_ship_choice_3d = 0;
int Cmdline_warp_flash = 0;
// Heap block owned by this module and released by cmdline_reset. It holds the -mod names back to
// back, each closed by a zero byte, with one more zero byte after the last. Null until -mod has
// been applied.
char *Cmdline_mod = nullptr;
int Cmdline_tqp = 0;
int Cmdline_merova = 0;
int Cmdline_loadallweps = 0;
char Cmdline_start_mission[CMDLINE_START_MISSION_LEN + 1] = "";

int Cmdline_coords = 0;
int Cmdline_tofspew = 0;
int Cmdline_missioncrcs = 0;
int Cmdline_tablecrcs = 0;
int Cmdline_dis_collisions = 0;
int Cmdline_dis_weapons = 0;
int Cmdline_noparseerrors = 0;
int Cmdline_fps = 0;
int Cmdline_pos = 0;
int Cmdline_ktitpwlczdq = 0;
int Cmdline_output_scripting = 0;

// ---- the option table --------------------------------------------------------

enum cmdline_kind {
    CMDLINE_KIND_NONE,     // accepted, no setting
    CMDLINE_KIND_FLAG,     // sets an int to 1
    CMDLINE_KIND_INT,      // stores the argument as an int
    CMDLINE_KIND_FLOAT,    // stores the argument as a float
    CMDLINE_KIND_SPECIAL,  // handled by name in cmdline_apply
};

// One row of the option table. setting is untyped, so the kind alone decides how it is written:
// FLAG and INT rows must point at an int and FLOAT rows at a float, and the compiler will not
// catch a mismatch. NONE and SPECIAL rows carry nullptr because no generic store happens for them.
struct cmdline_option_def {
    const char *text;
    int kind;
    void *setting;
};

// The known options in list order. The order is also the order of matching.
static const cmdline_option_def Cmdline_option_defs[CMDLINE_NUM_OPTIONS] = {
    {"-connect", CMDLINE_KIND_SPECIAL, nullptr},
    {"-gamename", CMDLINE_KIND_SPECIAL, nullptr},
    {"-password", CMDLINE_KIND_SPECIAL, nullptr},
    {"-allowabove", CMDLINE_KIND_SPECIAL, nullptr},
    {"-allowbelow", CMDLINE_KIND_SPECIAL, nullptr},
    {"-standalone", CMDLINE_KIND_FLAG, &Cmdline_standalone},
    {"-nosound", CMDLINE_KIND_SPECIAL, nullptr},
    {"-nomusic", CMDLINE_KIND_FLAG, &Cmdline_nomusic},
    {"-startgame", CMDLINE_KIND_SPECIAL, nullptr},
    {"-closed", CMDLINE_KIND_FLAG, &Cmdline_closed},
    {"-restricted", CMDLINE_KIND_FLAG, &Cmdline_restricted},
    {"-port", CMDLINE_KIND_INT, &Cmdline_port},
    {"-multilog", CMDLINE_KIND_FLAG, &Cmdline_multilog},
    {"-oldfire", CMDLINE_KIND_NONE, nullptr},
    {"-clientdamage", CMDLINE_KIND_NONE, nullptr},
    {"-tofspew", CMDLINE_KIND_FLAG, &Cmdline_tofspew},
    {"-coords", CMDLINE_KIND_FLAG, &Cmdline_coords},
    {"-timeout", CMDLINE_KIND_INT, &Cmdline_timeout},
    {"-32bit", CMDLINE_KIND_NONE, nullptr},
    {"-spec_exp", CMDLINE_KIND_FLOAT, &Cmdline_spec_exp},
    {"-clipdist", CMDLINE_KIND_FLOAT, &Cmdline_clipdist},
    {"-fov", CMDLINE_KIND_FLOAT, &Cmdline_fov},
    {"-ogl_spec", CMDLINE_KIND_SPECIAL, nullptr},
    {"-spec_static", CMDLINE_KIND_FLOAT, &Cmdline_spec_static},
    {"-spec_point", CMDLINE_KIND_FLOAT, &Cmdline_spec_point},
    {"-spec_tube", CMDLINE_KIND_FLOAT, &Cmdline_spec_tube},
    {"-2d_poof", CMDLINE_KIND_FLAG, &Cmdline_2d_poof},
    {"-alpha_env", CMDLINE_KIND_FLAG, &Cmdline_alpha_env},
    {"-ambient_factor", CMDLINE_KIND_INT, &Cmdline_ambient_factor},
    {"-cell", CMDLINE_KIND_FLAG, &Cmdline_cell},
    {"-decals", CMDLINE_KIND_NONE, nullptr},
    {"-env", CMDLINE_KIND_FLAG, &Cmdline_env},
    {"-jpgtga", CMDLINE_KIND_FLAG, &Cmdline_jpgtga},
    {"-mipmap", CMDLINE_KIND_FLAG, &Cmdline_mipmap},
    {"-missile_lighting", CMDLINE_KIND_FLAG, &Cmdline_missile_lighting},
    {"-glow", CMDLINE_KIND_FLAG, &Cmdline_glow},
    {"-nomotiondebris", CMDLINE_KIND_FLAG, &Cmdline_nomotiondebris},
    {"-noscalevid", CMDLINE_KIND_FLAG, &Cmdline_noscalevid},
    {"-spec", CMDLINE_KIND_FLAG, &Cmdline_spec},
    {"-pcx32", CMDLINE_KIND_FLAG, &Cmdline_pcx32},
    {"-no_emissive_light", CMDLINE_KIND_FLAG, &Cmdline_no_emissive_light},
    {"-cache_bitmaps", CMDLINE_KIND_FLAG, &Cmdline_cache_bitmaps},
    {"-img2dds", CMDLINE_KIND_SPECIAL, nullptr},
    {"-no_fps_capping", CMDLINE_KIND_FLAG, &Cmdline_no_fps_capping},
    {"-no_vsync", CMDLINE_KIND_FLAG, &Cmdline_no_vsync},
    {"-ballistic_gauge", CMDLINE_KIND_FLAG, &Cmdline_ballistic_gauge},
    {"-dualscanlines", CMDLINE_KIND_FLAG, &Cmdline_dualscanlines},
    {"-orbradar", CMDLINE_KIND_FLAG, &Cmdline_orbradar},
    {"-rearm_timer", CMDLINE_KIND_FLAG, &Cmdline_rearm_timer},
    {"-targetinfo", CMDLINE_KIND_FLAG, &Cmdline_targetinfo},
    {"-radar_reduce", CMDLINE_KIND_SPECIAL, nullptr},
    {"-3dwarp", CMDLINE_KIND_FLAG, &Cmdline_3dwarp},
    {"-ship_choice_3d", CMDLINE_KIND_FLAG, &Cmdline_ship_choice_3d},
    {"-warp_flash", CMDLINE_KIND_FLAG, &Cmdline_warp_flash},
    {"-query_speech", CMDLINE_KIND_FLAG, &Cmdline_query_speech},
    {"-snd_preload", CMDLINE_KIND_FLAG, &Cmdline_snd_preload},
    {"-voicer", CMDLINE_KIND_NONE, nullptr},
    {"-mod", CMDLINE_KIND_SPECIAL, nullptr},
    {"-tqp", CMDLINE_KIND_FLAG, &Cmdline_tqp},
    {"-merova", CMDLINE_KIND_FLAG, &Cmdline_merova},
    {"-almission", CMDLINE_KIND_SPECIAL, nullptr},
    {"-ingame_join", CMDLINE_KIND_FLAG, &Cmdline_ingame_join},
    {"-mpnoreturn", CMDLINE_KIND_FLAG, &Cmdline_mpnoreturn},
    {"-missioncrcs", CMDLINE_KIND_FLAG, &Cmdline_missioncrcs},
    {"-tablecrcs", CMDLINE_KIND_FLAG, &Cmdline_tablecrcs},
    {"-d3d_bad_tsys", CMDLINE_KIND_NONE, nullptr},
    {"-orkahtl", CMDLINE_KIND_NONE, nullptr},
    {"-loadallweps", CMDLINE_KIND_FLAG, &Cmdline_loadallweps},
    {"-nohtl", CMDLINE_KIND_FLAG, &Cmdline_nohtl},
    {"-noibx", CMDLINE_KIND_FLAG, &Cmdline_noibx},
    {"-nomovies", CMDLINE_KIND_FLAG, &Cmdline_nomovies},
    {"-no_set_gamma", CMDLINE_KIND_FLAG, &Cmdline_no_set_gamma},
    {"-novbo", CMDLINE_KIND_FLAG, &Cmdline_novbo},
    {"-safeloading", CMDLINE_KIND_NONE, nullptr},
    {"-disable_fbo", CMDLINE_KIND_FLAG, &Cmdline_disable_fbo},
    {"-start_mission", CMDLINE_KIND_SPECIAL, nullptr},
    {"-dis_collisions", CMDLINE_KIND_FLAG, &Cmdline_dis_collisions},
    {"-dis_weapons", CMDLINE_KIND_FLAG, &Cmdline_dis_weapons},
    {"-noparseerrors", CMDLINE_KIND_FLAG, &Cmdline_noparseerrors},
    {"-no_warn", CMDLINE_KIND_NONE, nullptr},
    {"-fps", CMDLINE_KIND_FLAG, &Cmdline_fps},
    {"-show_mem_usage", CMDLINE_KIND_NONE, nullptr},
    {"-pos", CMDLINE_KIND_FLAG, &Cmdline_pos},
    {"-stats", CMDLINE_KIND_NONE, nullptr},
    {"-timerbar", CMDLINE_KIND_FLAG, &Cmdline_timerbar},
    {"-save_render_target", CMDLINE_KIND_FLAG, &Cmdline_save_render_target},
    {"-debug_window", CMDLINE_KIND_NONE, nullptr},
    {"-window", CMDLINE_KIND_FLAG, &Cmdline_window},
    {"-nograb", CMDLINE_KIND_FLAG, &Cmdline_nograb},
    {"-ktitpwlczdq", CMDLINE_KIND_FLAG, &Cmdline_ktitpwlczdq},
    {"-get_flags", CMDLINE_KIND_SPECIAL, nullptr},
    {"-output_sexps", CMDLINE_KIND_SPECIAL, nullptr},
    {"-output_scripting", CMDLINE_KIND_FLAG, &Cmdline_output_scripting},
};

// Repeated occurrences of this option are joined with commas instead of replacing one another.
static const char *const CMDLINE_STACKING_OPTION = "-mod";

// Sentinel of a circular doubly linked list, not an option itself. Its text is null, so a walk has
// to stop on reaching it before comparing text. A null next marks the list as not built yet; that
// value is in place before any static constructor runs, which is what lets cmdline_build_list be
// called from one.
cmdline_option cmdline_option_list = {nullptr, nullptr, nullptr, 0, nullptr, 0};
// Runs parallel to Cmdline_option_defs: record i belongs to row i, and cmdline_apply depends on
// that. Both arrays have the fixed size CMDLINE_NUM_OPTIONS, so a new option needs a higher count,
// and a row left empty would have a null text that the list building passes to strcmp.
static cmdline_option Cmdline_options[CMDLINE_NUM_OPTIONS];

// Owned copy of the folder given to cmdline_set_data_root; null when there is no override.
static char *Cmdline_data_root_override = nullptr;

// Exit handler. cmdline_reset frees the arguments and Cmdline_mod but leaves the data root
// override alone, so that is freed here separately.
static void cmdline_release_all()
{
    cmdline_reset();
    Cmdline_data_root_override = (char *)mem_free(Cmdline_data_root_override);
}

// Links the records into the list once. Runs during static initialisation and
// again, harmlessly, from every entry point, so no caller depends on the order
// in which static initialisers run.
static void cmdline_build_list()
{
    // Relinking a list in use would drop the arguments already stored and register the exit
    // handler again.
    if (cmdline_option_list.next) {
        return;
    }
    // An empty circular list points at itself, which lets the loop below append the first record
    // with the same code as the later ones.
    cmdline_option_list.next = &cmdline_option_list;
    cmdline_option_list.previous = &cmdline_option_list;
    for (int i = 0; i < CMDLINE_NUM_OPTIONS; i++) {
        cmdline_option *opt = &Cmdline_options[i];
        opt->text = Cmdline_option_defs[i].text;
        opt->stacks = !strcmp(opt->text, CMDLINE_STACKING_OPTION) ? 1 : 0;
        opt->args = nullptr;
        opt->found = 0;
        // Inserts before the sentinel, which is the tail, so list order equals table order.
        opt->previous = cmdline_option_list.previous;
        opt->next = &cmdline_option_list;
        cmdline_option_list.previous->next = opt;
        cmdline_option_list.previous = opt;
    }
    atexit(cmdline_release_all);
}

namespace {
// Carries no data; constructing the one instance below builds the list during static
// initialisation.
struct cmdline_static_init {
    cmdline_static_init() { cmdline_build_list(); }
};
cmdline_static_init Cmdline_static_init;
}  // namespace

// Looks an option up by its exact, case-sensitive text including the leading dash, so "-port"
// matches and "port" does not. Returns the live record, whose args may be freed by later matching
// or a reset, or nullptr for null or unknown text.
cmdline_option *cmdline_find_option(const char *text)
{
    cmdline_build_list();
    if (!text) {
        return nullptr;
    }
    for (cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
        if (!strcmp(opt->text, text)) {
            return opt;
        }
    }
    return nullptr;
}

// Tells whether the option occurred in any source read since the last reset. Unknown names give
// false, the same as known but absent ones.
bool cmdline_option_found(const char *text)
{
    const cmdline_option *opt = cmdline_find_option(text);
    return opt && opt->found;
}

// Returns records and settings to their starting state so that another parse begins afresh. The
// final loop clears the FLAG settings through the table; settings of the other kinds are listed by
// hand, so a new INT, FLOAT or SPECIAL option needs its own line here.
void cmdline_reset()
{
    cmdline_build_list();
    for (cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
        opt->args = (char *)mem_free(opt->args);
        opt->found = 0;
    }
    Cmdline_mod = (char *)mem_free(Cmdline_mod);

    // The borrowed pointers have to be cleared together with the arguments freed above, or they
    // would point at released memory.
    Cmdline_connect = nullptr;
    Cmdline_gamename[0] = '\0';
    Cmdline_password[0] = '\0';
    Cmdline_allowabove = nullptr;
    Cmdline_allowbelow = nullptr;
    Cmdline_startgame = 0;
    Cmdline_auto_multi = 0;
    Cmdline_almission[0] = '\0';
    // Listed by hand because -nosound is a SPECIAL row that the loop below skips. Cmdline_nomusic,
    // which -nosound also sets, has a FLAG row of its own and is cleared there.
    Cmdline_nosound = 0;
    Cmdline_port = -1;
    Cmdline_timeout = -1;
    Cmdline_spec_exp = 0.0f;
    Cmdline_clipdist = 1.0f;
    Cmdline_fov = 0.75f;
    Cmdline_ogl_spec = 80.0f;
    Cmdline_spec_static = 1.0f;
    Cmdline_spec_point = 1.0f;
    Cmdline_spec_tube = 1.0f;
    Cmdline_ambient_factor = 128;
    Cmdline_img2dds = 0;
    Cmdline_radar_reduce = 0.0f;
    Cmdline_start_mission[0] = '\0';
    for (int i = 0; i < CMDLINE_NUM_OPTIONS; i++) {
        if (Cmdline_option_defs[i].kind == CMDLINE_KIND_FLAG) {
            *(int *)Cmdline_option_defs[i].setting = 0;
        }
    }
}

// ---- matching ----------------------------------------------------------------

char *cmdline_trim_arg(char *text)
{
    if (!text) {
        return text;
    }
    static const char TRIM_CHARS[] = " \t\n\"'";
    size_t len = strlen(text);
    // The length test comes first because strchr also finds the terminator: without it, a text
    // made up of trim characters would be read before its start.
    while (len > 0 && strchr(TRIM_CHARS, text[len - 1])) {
        text[--len] = '\0';
    }
    size_t start = strspn(text, TRIM_CHARS);
    if (start > 0) {
        // The count includes the terminator, and memmove is needed because the two ranges can
        // overlap.
        memmove(text, text + start, len - start + 1);
    }
    return text;
}

// Stores the argument that follows the occurrence of opt at occurrence (a
// position inside text): at most CMDLINE_MAX_ARG_LEN characters up to the next
// "-", trimmed. Replaces the old argument, or joins with "," for "-mod".
static void cmdline_option_set_args(cmdline_option *opt, const char *occurrence)
{
    if (!opt || !occurrence) {
        return;
    }
    // In "-port 7808 -closed" the scan starts after "-port", takes " 7808 " up to the next dash
    // and trims it to "7808". An option directly followed by another one gets an empty argument,
    // not a null one.
    const char *from = occurrence + strlen(opt->text);
    size_t len = strcspn(from, "-");
    // The limit applies before trimming, so leading blanks count towards it.
    if (len > CMDLINE_MAX_ARG_LEN) {
        len = CMDLINE_MAX_ARG_LEN;
    }
    char *arg = mem_strndup(from, len);
    cmdline_trim_arg(arg);

    // With "-mod a -mod b" the second call finds "a" stored and builds "a,b": one byte for the
    // comma, one for the terminator. The old text is copied before it is freed below.
    if (opt->stacks && opt->args) {
        size_t old_len = strlen(opt->args);
        size_t new_len = strlen(arg);
        char *joined = (char *)mem_alloc(old_len + 1 + new_len + 1);
        memcpy(joined, opt->args, old_len);
        joined[old_len] = ',';
        memcpy(joined + old_len + 1, arg, new_len + 1);
        mem_free(arg);
        arg = joined;
    }
    mem_free(opt->args);
    opt->args = arg;
}

// Tells whether c may directly follow an option's text for it to count as that whole option. The
// end of the text counts too, so an option can be the last word.
static bool cmdline_is_terminator(char c)
{
    return c == '\0' || c == '\t' || c == '\n' || c == ' ' || c == '"' || c == '\'';
}

// Searches the text once per known option and marks the records that occur. Matches are handled
// from left to right and a new argument replaces the old one, so in "-port 1 -port 2" the last
// value stays; -mod collects them all. Nothing is cleared first, so a later call adds to the
// result of earlier ones.
void cmdline_match_options(const char *text)
{
    cmdline_build_list();
    if (!text) {
        return;
    }
    for (cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
        size_t len = strlen(opt->text);
        // The search resumes behind the whole match, whether or not it was accepted, so it keeps
        // moving forward.
        for (const char *at = strstr(text, opt->text); at; at = strstr(at + len, opt->text)) {
            // "-spec" inside "-spec_exp" is not an occurrence of "-spec".
            if (cmdline_is_terminator(at[len])) {
                opt->found = 1;
                cmdline_option_set_args(opt, at);
            }
        }
    }
}

// Asks the user about dash words that are not in the table. Words without a leading dash are taken
// to be arguments and skipped. Choosing anything but the first button ends the process, so this
// may not return.
void cmdline_check_unknown(const char *text)
{
    cmdline_build_list();
    if (!text) {
        return;
    }
    // strtok_r writes terminators into its input, so it works on a copy and leaves the caller's
    // text whole.
    char *words = mem_strdup(text);
    char *save = nullptr;
    for (char *word = strtok_r(words, " ,\t\n", &save); word; word = strtok_r(nullptr, " ,\t\n", &save)) {
        if (word[0] != '-') {
            continue;
        }
        bool known = false;
        for (const cmdline_option *opt = cmdline_option_list.next; opt != &cmdline_option_list; opt = opt->next) {
            if (!strcasecmp(opt->text, word)) {
                known = true;
                break;
            }
        }
        if (known) {
            continue;
        }
        char message[128];
        // A long word is cut to fit the message buffer; the question is still asked.
        snprintf(message, sizeof(message), "Unrecognized command line parameter, \"%s\", continue?", word);
        static const char *const BUTTONS[] = {"OK", "Quit"};
        int choice = os_alert_ask("Unknown Command", message, BUTTONS, 2, 1);
        // The answer is an index into BUTTONS, so 0 is "OK" and the loop goes on to the next word.
        if (choice != 0) {
            mem_free(words);
            fflush(stdout);
            exit(0);
        }
    }
    mem_free(words);
}

// Reads the stored argument as a decimal int. A missing, empty or non-numeric argument gives 0.
// Stored arguments end at the first dash, so "-port -5" leaves an empty argument and also gives 0.
int cmdline_option_int(const cmdline_option *opt)
{
    if (!opt || !opt->args) {
        return 0;
    }
    return atoi(opt->args);
}

// Float counterpart of cmdline_option_int, with the same result of zero for missing or non-numeric
// text.
float cmdline_option_float(const cmdline_option *opt)
{
    if (!opt || !opt->args) {
        return 0.0f;
    }
    return (float)atof(opt->args);
}

// ---- sources -------------------------------------------------------------------

#define CMDLINE_MAX_PATH 4096

// Backs the result of cmdline_data_root when neither an override nor the environment supplies a
// folder. A later call writes over it.
static char Cmdline_data_root_buf[CMDLINE_MAX_PATH];

// Finds the folder that holds an application bundle: "/Apps/Game.app/Contents/MacOS/game" gives
// "/Apps". Returns nullptr when the path has no bundle folder, otherwise a new string that the
// caller releases with mem_free. With nested bundles the outermost one counts, because the search
// stops at the first hit.
char *cmdline_bundle_folder(const char *exe_path)
{
    if (!exe_path) {
        return nullptr;
    }
    // Only a whole folder name ending in ".app" marks a bundle: "my.apps"
    // or "x.application" are plain folders.
    const char *bundle = nullptr;
    for (const char *p = strstr(exe_path, ".app/"); p; p = strstr(p + 1, ".app/")) {
        // Something must stand before ".app" in the folder name, so a folder called just ".app" is
        // passed over and the search goes on.
        if (p > exe_path && p[-1] != '/') {
            bundle = p;
            break;
        }
    }
    if (!bundle) {
        return nullptr;
    }
    // Finds the slash in front of the bundle's name; what precedes it is the result. No slash
    // means a relative path starting with the bundle, hence ".", and a slash at position 0 means
    // the bundle sits in the root folder.
    const char *slash = nullptr;
    for (const char *p = exe_path; p < bundle; p++) {
        if (*p == '/') {
            slash = p;
        }
    }
    if (!slash) {
        return mem_strdup(".");
    }
    if (slash == exe_path) {
        return mem_strdup("/");
    }
    return mem_strndup(exe_path, (size_t)(slash - exe_path));
}

// Writes the folder of an executable into out and returns out. For a bundle that is the folder
// around the bundle, otherwise the part before the last slash: "/opt/game/bin" gives "/opt/game",
// "/bin" gives "/" and a bare name or null gives ".". out_size must be at least 1, because
// out_size - 1 is unsigned.
char *cmdline_exe_folder(const char *exe_path, char *out, size_t out_size)
{
    if (!exe_path) {
        exe_path = "";
    }
    char *bundle_folder = cmdline_bundle_folder(exe_path);
    if (bundle_folder) {
        engine_strlcpy(out, bundle_folder, out_size);
        mem_free(bundle_folder);
        return out;
    }
    const char *slash = strrchr(exe_path, '/');
    if (!slash) {
        engine_strlcpy(out, ".", out_size);
        return out;
    }
    if (slash == exe_path) {
        engine_strlcpy(out, "/", out_size);
        return out;
    }
    const size_t cut = (size_t)(slash - exe_path);
    const size_t n = cut < out_size - 1 ? cut : out_size - 1;
    memcpy(out, exe_path, n);
    out[n] = '\0';
    return out;
}

// Sets the folder that cmdline_data_root prefers over its other choices; null or an empty string
// removes the override. It has to be called before cmdline_read_sources to affect which bundle
// file is read.
void cmdline_set_data_root(const char *folder)
{
    Cmdline_data_root_override = (char *)mem_free(Cmdline_data_root_override);
    if (folder && *folder) {
        Cmdline_data_root_override = mem_strdup(folder);
    }
}

// Picks the data folder: the override first, then a non-empty CV2_DATA_ROOT, then the folder of
// the running executable, and "." if that cannot be found. The result belongs to this module or to
// the environment, so callers must not free it and should copy it if they keep it across changes
// to either.
const char *cmdline_data_root()
{
    if (Cmdline_data_root_override) {
        return Cmdline_data_root_override;
    }
    const char *env = getenv("CV2_DATA_ROOT");
    if (env && *env) {
        return env;
    }
    char exe[CMDLINE_MAX_PATH];
    // readlink does not terminate what it writes, so one byte is held back for the terminator
    // added below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        engine_strlcpy(Cmdline_data_root_buf, ".", sizeof(Cmdline_data_root_buf));
        return Cmdline_data_root_buf;
    }
    exe[n] = '\0';
    return cmdline_exe_folder(exe, Cmdline_data_root_buf, sizeof(Cmdline_data_root_buf));
}

// Handles the first line of an options file like a source of its own.
static void cmdline_read_options_file(FILE *fp)
{
    // The longest line, the blank appended to it and the terminator.
    char line[CMDLINE_MAX_LINE_LEN + 2];
    // Just one line is read; an empty file changes nothing. Options on further lines of the file
    // have no effect.
    if (!fgets(line, CMDLINE_MAX_LINE_LEN + 1, fp)) {
        return;
    }
    // A file whose only line has no newline, or whose line is longer than the limit, leaves none
    // in the buffer, and the text is then used as it stands.
    char *line_end = strrchr(line, '\n');
    if (line_end) {
        *line_end = '\0';
    }
    strcat(line, " ");
    cmdline_match_options(line);
    cmdline_check_unknown(line);
}

// Reads the bundle's file, then one user file, then the given command line. For ordinary options
// the last source with an argument to offer decides, so the command line overrides the files. -mod
// names are joined in that same order, and a flag set by an earlier source cannot be switched off
// by a later one. Files that cannot be opened are skipped, and cmdline may be null.
void cmdline_read_sources(const char *cmdline)
{
    cmdline_build_list();

    const std::string bundle_path = std::string(cmdline_data_root()) + "/data/cmdline_cvo.cfg";
    FILE *bundle_fp = fopen(bundle_path.c_str(), "rt");
    if (bundle_fp) {
        cmdline_read_options_file(bundle_fp);
        fclose(bundle_fp);
    }

    const char *home = os_home_dir();
    if (home) {
        static const char *const USER_FILES[] = {"data/cmdline_cvo.cfg", "data/cmdline.cfg"};
        for (const char *name : USER_FILES) {
            // Built at full length, like the settings file's path.
            const std::string user_path = std::string(home) + "/Library/MRV Zorevoze/" + name;
            FILE *fp = fopen(user_path.c_str(), "rt");
            if (fp) {
                cmdline_read_options_file(fp);
                fclose(fp);
                // The first user file that opens is the only one used, so data/cmdline.cfg is read
                // just when data/cmdline_cvo.cfg cannot be opened.
                break;
            }
        }
    }

    if (cmdline) {
        cmdline_match_options(cmdline);
        cmdline_check_unknown(cmdline);
    }
}

// ---- applying ------------------------------------------------------------------

// Copies text into a field of field_len characters; a longer text keeps its
// first cut_len characters.
static void cmdline_copy_to_field(char *field, size_t field_len, size_t cut_len, const char *text)
{
    // field needs field_len + 1 bytes, and cut_len must not exceed field_len. The callers differ
    // in cut_len: with 32 and 31, a text of 32 characters is kept whole while one of 33 is cut to
    // 31; with equal values the text simply fills the field.
    size_t n = strlen(text);
    if (n > field_len) {
        n = cut_len;
    }
    memcpy(field, text, n);
    field[n] = '\0';
}

// Handles the options whose effect is more than one plain store: text fields, limited values and
// options that switch on others. Branches compare the option's text, so a SPECIAL row with no
// branch here has no effect at this point; -get_flags and -output_sexps are such rows and are
// picked up later by cmdline_apply.
static void cmdline_apply_special(const cmdline_option *opt)
{
    const char *t = opt->text;
    // Gives the branches a non-null text to work with even when the record has no argument.
    const char *arg = opt->args ? opt->args : "";
    if (!strcmp(t, "-connect")) {
        Cmdline_connect = arg;
        Cmdline_auto_multi = 1;
    } else if (!strcmp(t, "-gamename")) {
        cmdline_copy_to_field(Cmdline_gamename, CMDLINE_GAMENAME_LEN, CMDLINE_GAMENAME_LEN - 1, arg);
    } else if (!strcmp(t, "-password")) {
        cmdline_copy_to_field(Cmdline_password, CMDLINE_PASSWORD_LEN, CMDLINE_PASSWORD_LEN - 1, arg);
    } else if (!strcmp(t, "-allowabove")) {
        Cmdline_allowabove = arg;
    } else if (!strcmp(t, "-allowbelow")) {
        Cmdline_allowbelow = arg;
    } else if (!strcmp(t, "-nosound")) {
        Cmdline_nosound = 1;
        // Silence includes music, so code that tests just Cmdline_nomusic also sees the effect.
        Cmdline_nomusic = 1;
    } else if (!strcmp(t, "-startgame")) {
        Cmdline_startgame = 1;
        Cmdline_auto_multi = 1;
    } else if (!strcmp(t, "-ogl_spec")) {
        float value = cmdline_option_float(opt);
        // Limits the value to 0 to 128, so an argument of 200 is stored as 128.
        if (value < 0.0f) {
            value = 0.0f;
        } else if (value > 128.0f) {
            value = 128.0f;
        }
        Cmdline_ogl_spec = value;
    } else if (!strcmp(t, "-img2dds")) {
        Cmdline_img2dds = 1;
        Cmdline_jpgtga = 1;
    } else if (!strcmp(t, "-radar_reduce")) {
        float value = cmdline_option_float(opt);
        // Zero, which is also the result for a missing or non-numeric argument, leaves the setting
        // as it was.
        if (value > 0.0f) {
            Cmdline_radar_reduce = value;
        }
    } else if (!strcmp(t, "-almission")) {
        cmdline_copy_to_field(Cmdline_almission, CMDLINE_MISSION_NAME_LEN, CMDLINE_MISSION_NAME_LEN, arg);
        Cmdline_auto_multi = 1;
        Cmdline_startgame = 1;
    } else if (!strcmp(t, "-mod")) {
        size_t len = strlen(arg);
        if (len > 0 && arg[len - 1] == ' ') {
            len--;
        }
        mem_free(Cmdline_mod);
        // Turns the comma-separated names into consecutive strings. "a,b" has length 3 and takes 5
        // bytes: a, 0, b, 0, 0. The two spare bytes close the last name and the list as a whole;
        // an empty argument gives two zero bytes.
        Cmdline_mod = (char *)mem_alloc(len + 2);
        for (size_t i = 0; i < len; i++) {
            Cmdline_mod[i] = arg[i] == ',' ? '\0' : arg[i];
        }
        Cmdline_mod[len] = '\0';
        Cmdline_mod[len + 1] = '\0';
    } else if (!strcmp(t, "-start_mission")) {
        // Arguments end at a "-", so mission names write "*" in its place.
        for (char *c = opt->args; c && *c; c++) {
            // Changes the record's argument itself, so "sm1*01" becomes "sm1-01" both there and in
            // the field filled below.
            if (*c == '*') {
                *c = '-';
            }
        }
        cmdline_copy_to_field(Cmdline_start_mission, CMDLINE_START_MISSION_LEN, CMDLINE_START_MISSION_LEN,
                              opt->args ? opt->args : "");
    }
}

// Copies the found options into their settings, in table order, then serves the two options that
// write a file. Returns true when the program should carry on, and false when -get_flags or
// -output_sexps was given, whether or not the writing succeeded. Options not found are left
// untouched, so older values survive unless cmdline_reset ran before.
bool cmdline_apply()
{
    cmdline_build_list();
    for (int i = 0; i < CMDLINE_NUM_OPTIONS; i++) {
        // The shared index ties the record to its row in Cmdline_option_defs, which holds the kind
        // and the target.
        const cmdline_option *opt = &Cmdline_options[i];
        if (!opt->found) {
            continue;
        }
        const cmdline_option_def &def = Cmdline_option_defs[i];
        switch (def.kind) {
        case CMDLINE_KIND_FLAG:
            *(int *)def.setting = 1;
            break;
        case CMDLINE_KIND_INT:
            *(int *)def.setting = cmdline_option_int(opt);
            break;
        case CMDLINE_KIND_FLOAT:
            *(float *)def.setting = cmdline_option_float(opt);
            break;
        case CMDLINE_KIND_SPECIAL:
            cmdline_apply_special(opt);
            break;
        default:
            break;
        }
    }

    // Checked first, so when both output options are given, only the flag file is written. Both
    // output files have relative names and land in the current working directory.
    if (cmdline_option_found("-get_flags")) {
        if (!cmdline_write_flag_file("flags.lch")) {
            message_box_stderr(nullptr, "Error creating flag list for launcher", "Error");
        }
        return false;
    }

    if (!cmdline_option_found("-output_sexps")) {
        return true;
    }
    FILE *fp = fopen("sexps.html", "wt");
    if (!fp) {
        message_box_stderr(nullptr, "Error creating SEXP operator list", "Error");
        return false;
    }
    cmdline_write_sexp_reference(cmdline_sexp_tables_current(), fp);
    fclose(fp);
    return false;
}

// Reads the sources and applies them; the result is that of cmdline_apply. It does not reset
// first: a second call keeps the options found before and appends further -mod names to the
// existing ones.
bool parse_cmdline(const char *cmdline)
{
    cmdline_read_sources(cmdline);
    return cmdline_apply();
}

// ---- the launcher flag file ------------------------------------------------------

#ifndef CMDLINE_FLAG_HELP_URL_BASE
// Base address of the per-option help pages named in the flag file; the
// option's text is appended. Empty: no help addresses.
#define CMDLINE_FLAG_HELP_URL_BASE ""
#endif

// One entry of the flag file, in the order the fields are written. The three ints pass through to
// the file without being interpreted here. The table is separate from Cmdline_option_defs and
// nothing checks one against the other, so an option's spelling has to be kept the same in both.
struct cmdline_flag_record {
    const char *text;
    const char *description;
    int engine_flag;
    int on_mask;
    int off_mask;
    const char *category;
    int has_help;
};

#define CMDLINE_PRESET_NAME_SIZE 32
// Sum of the field widths in cmdline_write_flag_file: 20 + 40 + 4 + 4 + 4 + 16 + 256 = 344. The
// number is also written to the file, so a changed width has to be changed here too.
#define CMDLINE_FLAG_RECORD_SIZE 344
#define CMDLINE_NUM_PRESETS 5
#define CMDLINE_NUM_FLAG_RECORDS 64
// Three leading ints, the preset names, the record count, the records and a closing byte: 12 + 160
// + 4 + 64 * 344 + 1 = 22193 bytes.
#define CMDLINE_FLAG_FILE_SIZE                                                                            \
    (12 + CMDLINE_NUM_PRESETS * CMDLINE_PRESET_NAME_SIZE + 4 + CMDLINE_NUM_FLAG_RECORDS * CMDLINE_FLAG_RECORD_SIZE \
     + 1)

static const char *const Cmdline_preset_names[CMDLINE_NUM_PRESETS] = {
    "Custom",
    "Default CV2 (All features off)",
    "All features on",
    "High memory usage features on",
    "High memory usage features off",
};

// The size is fixed, so a new row needs a higher CMDLINE_NUM_FLAG_RECORDS. A row left empty would
// have null texts, which cmdline_put_text passes to strlen.
static const cmdline_flag_record Cmdline_flag_records[CMDLINE_NUM_FLAG_RECORDS] = {
    {"-spec", "Enable specular", 1, 4, 2, "Graphics", 1},
    {"-glow", "Enable glowmaps", 1, 12, 18, "Graphics", 1},
    {"-env", "Enable environment maps", 1, 12, 18, "Graphics", 1},
    {"-jpgtga", "Enable jpg/tga textures", 1, 12, 18, "Graphics", 1},
    {"-mipmap", "Enable mipmapping", 1, 12, 18, "Graphics", 1},
    {"-nomotiondebris", "Disable motion debris", 1, 4, 2, "Graphics", 1},
    {"-2d_poof", "Stops fog intersect hull", 1, 4, 2, "Graphics", 1},
    {"-noscalevid", "Disable scale-to-window for movies", 1, 0, 2, "Graphics", 1},
    {"-missile_lighting", "Apply Lighting to Missiles", 1, 4, 2, "Graphics", 1},
    {"-img2dds", "Compress non-compressed images", 1, 0, 2, "Game Speed", 1},
    {"-no_vsync", "Disable vertical sync", 1, 0, 2, "Game Speed", 1},
    {"-cache_bitmaps", "Cache bitmaps between missions", 1, 0, 18, "Game Speed", 1},
    {"-dualscanlines", "Another pair of scanning lines", 1, 0, 2, "HUD", 1},
    {"-targetinfo", "Enable info next to target", 1, 0, 2, "HUD", 1},
    {"-orbradar", "Enables 3d radar", 1, 0, 2, "HUD", 1},
    {"-rearm_timer", "Enable Rearm/Repair Completion Timer", 1, 0, 2, "HUD", 1},
    {"-ballistic_gauge", "Enable the analog ballistic ammo gauge", 1, 0, 2, "HUD", 1},
    {"-ship_choice_3d", "Use models for ship selection", 1, 0, 2, "Gameplay", 1},
    {"-3dwarp", "Enable 3d warp", 1, 0, 2, "Gameplay", 1},
    {"-warp_flash", "Enable flash upon warp", 1, 0, 2, "Gameplay", 1},
    {"-tqp", "Toggle features for The Quorvath Project", 1, 0, 2, "Gameplay", 1},
    {"-merova", "Toggle features for Merovane", 1, 0, 2, "Gameplay", 1},
    {"-snd_preload", "Preload mission game sounds", 1, 12, 18, "Audio", 1},
    {"-nosound", "Disable sound and music", 0, 0, 2, "Audio", 1},
    {"-nomusic", "Disable music", 0, 0, 2, "Audio", 1},
    {"-standalone", "", 0, 0, 2, "Multi", 1},
    {"-startgame", "", 0, 0, 2, "Multi", 1},
    {"-closed", "", 0, 0, 2, "Multi", 1},
    {"-restricted", "", 0, 0, 2, "Multi", 1},
    {"-multilog", "", 0, 0, 2, "Multi", 1},
    {"-clientdamage", "", 0, 0, 2, "Multi", 1},
    {"-mpnoreturn", "Disables flight deck option", 1, 0, 2, "Multi", 1},
    {"-oldfire", "", 0, 0, 2, "Troubleshoot", 1},
    {"-nohtl", "Software mode (very slow)", 1, 0, 2, "Troubleshoot", 1},
    {"-no_set_gamma", "Disable setting of gamma", 1, 0, 2, "Troubleshoot", 1},
    {"-nomovies", "Disable video playback", 1, 0, 2, "Troubleshoot", 1},
    {"-noparseerrors", "Disable parsing errors", 1, 0, 2, "Troubleshoot", 1},
    {"-safeloading", "", 1, 0, 2, "Troubleshoot", 1},
    {"-query_speech", "Does this build have speech?", 1, 0, 2, "Troubleshoot", 1},
    {"-d3d_bad_tsys", "Enable inefficient textures", 1, 0, 2, "Troubleshoot", 1},
    {"-novbo", "Disable OpenGL VBO", 1, 0, 2, "Troubleshoot", 1},
    {"-noibx", "Don't use cached index buffers (IBX)", 1, 0, 2, "Troubleshoot", 1},
    {"-loadallweps", "Load all weapons, even those not used", 1, 0, 2, "Troubleshoot", 1},
    {"-disable_fbo", "Disable OpenGL RenderTargets", 1, 0, 2, "Troubleshoot", 0},
    {"-alpha_env", "Use specular alpha for env mapping", 1, 0, 18, "Experimental", 1},
    {"-ingame_join", "Allows ingame joining", 1, 0, 2, "Experimental", 1},
    {"-voicer", "Voice recognition", 1, 0, 2, "Experimental", 0},
    {"-fps", "Show frames per second on HUD", 0, 0, 2, "Dev Tool", 1},
    {"-pos", "Show position of camera", 0, 0, 2, "Dev Tool", 1},
    {"-window", "Run in window", 1, 0, 2, "Dev Tool", 1},
    {"-timerbar", "", 1, 0, 2, "Dev Tool", 1},
    {"-stats", "Show statistics", 1, 0, 2, "Dev Tool", 1},
    {"-coords", "Show coordinates", 0, 0, 2, "Dev Tool", 1},
    {"-show_mem_usage", "Show memory usage", 1, 0, 2, "Dev Tool", 1},
    {"-tofspew", "", 0, 0, 2, "Dev Tool", 1},
    {"-tablecrcs", "", 1, 0, 2, "Dev Tool", 1},
    {"-missioncrcs", "", 1, 0, 2, "Dev Tool", 1},
    {"-dis_collisions", "Disable collisions", 1, 0, 2, "Dev Tool", 1},
    {"-dis_weapons", "Disable weapon rendering", 1, 0, 2, "Dev Tool", 1},
    {"-output_sexps", "Outputs SEXPs to sexps.html", 1, 0, 2, "Dev Tool", 1},
    {"-output_scripting", "Outputs scripting to scripting.html", 1, 0, 2, "Dev Tool", 1},
    {"-save_render_target", "Save render targets to file", 1, 0, 2, "Dev Tool", 0},
    {"-debug_window", "Display debug window", 1, 0, 2, "Dev Tool", 0},
    {"-nograb", "Don't grab mouse/keyboard in a window", 1, 0, 2, "Dev Tool", 1},
};

// Stores the value lowest byte first whatever the machine's byte order, and moves pos on by 4. For
// example, 344 is 0x158 and becomes 58 01 00 00.
static void cmdline_put_le32(ubyte *buf, size_t *pos, uint value)
{
    buf[(*pos)++] = (ubyte)(value & 0xff);
    buf[(*pos)++] = (ubyte)((value >> 8) & 0xff);
    buf[(*pos)++] = (ubyte)((value >> 16) & 0xff);
    buf[(*pos)++] = (ubyte)((value >> 24) & 0xff);
}

// A text field of width bytes: the text (cut to the width) and zero bytes.
static void cmdline_put_text(ubyte *buf, size_t *pos, const char *text, size_t width)
{
    // A text that fills the width gets no closing zero, so a 40-character description takes its
    // whole field and a reader has to stop at the width.
    size_t n = strlen(text);
    if (n > width) {
        n = width;
    }
    memcpy(buf + *pos, text, n);
    memset(buf + *pos + n, 0, width - n);
    *pos += width;
}

// Builds the complete file in memory and writes it in one call. Returns false if the file cannot
// be opened, written in full or closed. The buffer is static, so two calls must not run at the
// same time; each call fills it from the start to the last byte, and nothing carries over from an
// earlier one.
bool cmdline_write_flag_file(const char *path)
{
    static ubyte buf[CMDLINE_FLAG_FILE_SIZE];
    size_t pos = 0;
    cmdline_put_le32(buf, &pos, CMDLINE_PRESET_NAME_SIZE);
    cmdline_put_le32(buf, &pos, CMDLINE_FLAG_RECORD_SIZE);
    cmdline_put_le32(buf, &pos, CMDLINE_NUM_PRESETS);
    for (const char *name : Cmdline_preset_names) {
        cmdline_put_text(buf, &pos, name, CMDLINE_PRESET_NAME_SIZE);
    }
    cmdline_put_le32(buf, &pos, CMDLINE_NUM_FLAG_RECORDS);
    for (const cmdline_flag_record &rec : Cmdline_flag_records) {
        cmdline_put_text(buf, &pos, rec.text, 20);
        cmdline_put_text(buf, &pos, rec.description, 40);
        cmdline_put_le32(buf, &pos, (uint)rec.engine_flag);
        cmdline_put_le32(buf, &pos, (uint)rec.on_mask);
        cmdline_put_le32(buf, &pos, (uint)rec.off_mask);
        cmdline_put_text(buf, &pos, rec.category, 16);
        char help[256] = "";
        if (rec.has_help && CMDLINE_FLAG_HELP_URL_BASE[0]) {
            // The field keeps a terminator, so at most 255 characters.
            snprintf(help, sizeof(help), "%s%s", CMDLINE_FLAG_HELP_URL_BASE, rec.text);
        }
        cmdline_put_text(buf, &pos, help, 256);
    }
    buf[pos++] = 0;
    // Checks that the bytes produced match the size announced by the macros, which catches a field
    // width or count changed in one place only.
    Verify(pos == sizeof(buf));

    FILE *fp = fopen(path, "wb");
    if (!fp) {
        return false;
    }
    bool ok = fwrite(buf, 1, pos, fp) == pos;
    // Buffered data may reach the disk only at this point, so a failing close counts as a failed
    // write.
    if (fclose(fp) != 0) {
        ok = false;
    }
    return ok;
}

// ---- the mission-language reference ------------------------------------------------

#define CMDLINE_SEXP_VERSION_MAJOR 3
#define CMDLINE_SEXP_VERSION_MINOR 6
#define CMDLINE_SEXP_VERSION_BUILD 9
// Bits 8 to 11 of a value select the category. The subcategory mask keeps those bits and adds the
// low 8, so a subcategory's number contains its category: 0x402 belongs to category 0x400 and
// appears in the page as 1026 under 1024.
#define CMDLINE_SEXP_CATEGORY_MASK 0xf00
#define CMDLINE_SEXP_SUBCATEGORY_MASK 0xfff

// Supplies the operator tables on request; null means that empty tables are used.
static cmdline_sexp_tables_fn Cmdline_sexp_tables_source = nullptr;

void cmdline_set_sexp_tables_source(cmdline_sexp_tables_fn fn)
{
    Cmdline_sexp_tables_source = fn;
}

// Stands in for the lookup in the empty tables; -1 means that the operator sits directly under its
// category.
static int cmdline_no_subcategory(int op_value)
{
    (void)op_value;
    return -1;
}

// Asks the registered source anew on each call. Without one it returns tables whose counts are all
// 0, so the loops over them end at once and the null pointers are not followed.
cmdline_sexp_tables cmdline_sexp_tables_current()
{
    if (Cmdline_sexp_tables_source) {
        return Cmdline_sexp_tables_source();
    }
    cmdline_sexp_tables none = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, cmdline_no_subcategory};
    return none;
}

// Writes the entry for one operator as definition list items, so the caller must have a dl element
// open. Help is found by comparing values, and several help texts with the same value each produce
// an entry. With none, the argument limits are written instead. An index out of range writes
// nothing.
void cmdline_write_sexp_help(const cmdline_sexp_tables &tables, int op_index, FILE *fp)
{
    if (op_index < 0 || op_index >= tables.num_operators) {
        return;
    }
    const sexp_operator &op = tables.operators[op_index];
    const char *name = op.text ? op.text : "";
    bool has_help = false;
    for (int i = 0; i < tables.num_help_texts; i++) {
        const sexp_help_text &help = tables.help_texts[i];
        if (help.value != op.value) {
            continue;
        }
        has_help = true;
        fprintf(fp, "<dt><b>%s</b></dt>\n<dd>", name);
        for (const char *c = help.text ? help.text : ""; *c; c++) {
            // A line break in HTML source shows as a blank, so each newline of the help text also
            // gets a br element.
            if (*c == '\n') {
                fputs("\n<br>", fp);
            } else {
                fputc(*c, fp);
            }
        }
        fputs("</dd>\n", fp);
    }
    if (!has_help) {
        fprintf(fp, "<dt><b>%s</b></dt>\n<dd>Min arguments: %d, Max arguments: %d</dd>\n", name, op.min, op.max);
    }
}

// Treats tables without a lookup function as having no subcategories.
static int cmdline_sexp_subcategory_of(const cmdline_sexp_tables &tables, int op_value)
{
    return tables.subcategory_of ? tables.subcategory_of(op_value) : -1;
}

// Writes the HTML page: linked contents first, then the operators grouped by category and
// subcategory, and last those without a category. Both passes derive the numbers from the same
// masks, which is what makes the links in the contents meet the ids further down. The caller opens
// and closes fp.
void cmdline_write_sexp_reference(const cmdline_sexp_tables &tables, FILE *fp)
{
    fprintf(fp, "<html>\n<head>\n\t<title>SEXP Output: %d.%d.%d</title>\n</head>\n", CMDLINE_SEXP_VERSION_MAJOR,
            CMDLINE_SEXP_VERSION_MINOR, CMDLINE_SEXP_VERSION_BUILD);
    fputs("<body>", fp);
    fprintf(fp, "\t<h1>Sexp Output - Build %d.%d.%d</h1>\n", CMDLINE_SEXP_VERSION_MAJOR, CMDLINE_SEXP_VERSION_MINOR,
            CMDLINE_SEXP_VERSION_BUILD);

    // Table of contents.
    fputs("<dl>", fp);
    for (int c = 0; c < tables.num_categories; c++) {
        const sexp_menu &cat = tables.categories[c];
        int cat_value = cat.value & CMDLINE_SEXP_CATEGORY_MASK;
        fprintf(fp, "<dt><a href=\"#%d\">%s</a></dt>", cat_value, cat.name ? cat.name : "");
        for (int s = 0; s < tables.num_subcategories; s++) {
            const sexp_menu &sub = tables.subcategories[s];
            // Subcategories are one flat table, so the ones belonging to this category are picked
            // out by their category bits.
            if ((sub.value & CMDLINE_SEXP_CATEGORY_MASK) == cat_value) {
                fprintf(fp, "<dd><a href=\"#%d\">%s</a></dd>", sub.value & CMDLINE_SEXP_SUBCATEGORY_MASK,
                        sub.name ? sub.name : "");
            }
        }
    }
    fputs("</dl>", fp);

    // The operators by category and subcategory.
    fputs("<dl>", fp);
    for (int c = 0; c < tables.num_categories; c++) {
        const sexp_menu &cat = tables.categories[c];
        int cat_value = cat.value & CMDLINE_SEXP_CATEGORY_MASK;
        fprintf(fp, "<dt id=\"%d\"><h2>%s</h2></dt>\n", cat_value, cat.name ? cat.name : "");
        fputs("<dd>", fp);
        fputs("<dl>", fp);
        for (int s = 0; s < tables.num_subcategories; s++) {
            const sexp_menu &sub = tables.subcategories[s];
            if ((sub.value & CMDLINE_SEXP_CATEGORY_MASK) != cat_value) {
                continue;
            }
            int sub_value = sub.value & CMDLINE_SEXP_SUBCATEGORY_MASK;
            fprintf(fp, "<dt id=\"%d\"><h3>%s</h3></dt>\n", sub_value, sub.name ? sub.name : "");
            fputs("<dd>", fp);
            fputs("<dl>", fp);
            for (int i = 0; i < tables.num_operators; i++) {
                int value = tables.operators[i].value;
                // The lookup result is compared with the masked number, so it has to be the full
                // one including the category bits, such as 0x402 and not 2.
                if ((value & CMDLINE_SEXP_CATEGORY_MASK) == cat_value
                    && cmdline_sexp_subcategory_of(tables, value) == sub_value) {
                    cmdline_write_sexp_help(tables, i, fp);
                }
            }
            fputs("</dl>", fp);
            fputs("</dd>", fp);
        }
        // Operators for which the lookup gives -1 follow after the subcategories, directly under
        // the category.
        for (int i = 0; i < tables.num_operators; i++) {
            int value = tables.operators[i].value;
            if ((value & CMDLINE_SEXP_CATEGORY_MASK) == cat_value && cmdline_sexp_subcategory_of(tables, value) == -1) {
                cmdline_write_sexp_help(tables, i, fp);
            }
        }
        fputs("</dl>", fp);
        fputs("</dd>", fp);
    }

    // Operators outside every category.
    for (int i = 0; i < tables.num_operators; i++) {
        // No category bits set, so these are listed at the outer level, after the last category
        // and without a heading.
        if ((tables.operators[i].value & CMDLINE_SEXP_CATEGORY_MASK) == 0) {
            cmdline_write_sexp_help(tables, i, fp);
        }
    }
    fputs("</dl>", fp);
    fputs("</body>\n</html>\n", fp);
}
