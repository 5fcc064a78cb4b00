// Localisation: language choice, the program-text table of "strings.tbl",
// the translation index of "tstrings.tbl", XSTR tags, word replacement,
// localised folders and German name forms.
#include "localization/localize.h"

#include "osapi/osregistry.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "stats/scoring.h"

#include <strings.h>

lang_info Lcl_languages[LCL_NUM_LANGUAGES] = {
    {"English", ""},
    {"German", "gr"},
    {"French", "fr"},
    {"Polish", "pl"},
};

lcl_xstr xstr_table[XSTR_SIZE];

int Lcl_current_lang = LCL_ENGLISH;
int Lcl_language_english = 1;
int Lcl_language_german = 0;
int Lcl_language_french = 0;
int Lcl_language_polish = 0;
int lcl_special_chars = 127;

namespace {

const int LCL_SPECIAL_CHARS_EN = 127;
const int LCL_SPECIAL_CHARS_GERMAN = 164;
const int LCL_SPECIAL_CHARS_FRENCH = 164;
const int LCL_SPECIAL_CHARS_POLISH = 127;

const char LCL_TRANSLATION_FILE[] = "tstrings.tbl";
// Tags shorter than this cannot be a whole XSTR("", n).
const int LCL_MIN_TAG_LENGTH = 9;

bool Xstr_table_ready = false;
bool Lcl_exit_registered = false;
char *Lcl_translation_file_name = nullptr;

// Polish texts written in another code page: two bytes that become theirs.
void polish_fix_bytes(char *text)
{
    for (unsigned char *p = (unsigned char *)text; *p; p++) {
        if (*p == 0xA2) {
            *p = 0xF3;
        } else if (*p == 0x88) {
            *p = 0xEA;
        }
    }
}

// Copies text into out (max characters, out holds max + 1 bytes), reporting
// a text that does not fit.
void copy_bounded(char *out, const char *text, int max)
{
    const int length = (int)strlen(text);
    if (length > max) {
        parse_error_report(0, "Token too long: [%s].  Length = %i.  Max is %i.\n", text, length, max);
    }
    engine_strlcpy(out, text, (size_t)max + 1);
}

// Writes replacement over name (size bytes) when it fits.
void write_name(char *name, int size, const char *replacement)
{
    if ((int)strlen(replacement) < size) {
        engine_strlcpy(name, replacement, (size_t)size);
    }
}

struct name_pair {
    const char *english;
    const char *german;
};

// The built-in weapon names of the setting and their German forms.
const name_pair WEAPON_NAMES[] = {{nullptr, nullptr}};

// Generic roles, wings and places of the setting. German letters are stored
// in code page 437, as the fonts draw them.
const name_pair ROLE_NAMES[] = {
    {"Hostile", "Feindlich"},    {"Hostiles", "Feinde"},      {"Friendly", "Freundlich"},
    {"Unknown", "Unbekannt"},    {"Cargo", "Fracht"},         {"Support", "Versorger"},
    {"Escort", "Eskorte"},       {"Escorts", "Eskorten"},     {"Fighter", "J\x84ger"},
    {"Fighters", "J\x84ger"},    {"Bomber", "Bomber"},        {"Bombers", "Bomber"},
    {"Transport", "Transporter"}, {"Freighter", "Frachter"},  {"Navbuoy", "Navigationsboje"},
    {nullptr, nullptr},
};

// The one built-in ship class name and its shortened German form.
const name_pair SHIP_CLASS_NAMES[] = {{nullptr, nullptr}};

// Words replaced inside target names; the word and what follows it stay.
const name_pair TARGET_WORDS[] = {
    {"Sentry", "Sperrgesch\x81tz"}, {"Support", "Versorger"}, {"Unknown", "Unbekannt"},
    {"Drone", "Drohne"},            {"Jump Node", "Sprungknoten"},
};
// Whole target names.
const name_pair TARGET_NAMES[] = {{"Instructor", "Ausbilder"}, {nullptr, nullptr}};

}  // namespace

// Translation lookup in the open translation file; defined with the file
// readers.
bool lcl_ext_lookup(int id, char *out, int out_size);

void lcl_xstr_close()
{
    for (auto &entry : xstr_table) {
        entry.str = (char *)mem_free(entry.str);
    }
    Lcl_translation_file_name = (char *)mem_free(Lcl_translation_file_name);
}

void lcl_init(int lang)
{
    if (!Lcl_exit_registered) {
        atexit(lcl_xstr_close);
        Lcl_exit_registered = true;
    }
    table_unscramble_init();

    if (lang < 0 || lang >= LCL_NUM_LANGUAGES) {
        const char *setting = (lang < 0) ? settings_read_string(nullptr, "Language", "English") : "English";
        lang = LCL_ENGLISH;
        for (int i = 0; i < LCL_NUM_LANGUAGES; i++) {
            if (setting && strcasecmp(setting, Lcl_languages[i].lang_name) == 0) {
                lang = i;
                break;
            }
        }
    }

    mem_free(Lcl_translation_file_name);
    Lcl_translation_file_name = mem_strdup(LCL_TRANSLATION_FILE);

    Lcl_current_lang = lang;
    Lcl_language_english = (lang == LCL_ENGLISH);
    Lcl_language_german = (lang == LCL_GERMAN);
    Lcl_language_french = (lang == LCL_FRENCH);
    Lcl_language_polish = (lang == LCL_POLISH);
    switch (lang) {
    case LCL_GERMAN:
        lcl_special_chars = LCL_SPECIAL_CHARS_GERMAN;
        break;
    case LCL_FRENCH:
        lcl_special_chars = LCL_SPECIAL_CHARS_FRENCH;
        break;
    case LCL_POLISH:
        lcl_special_chars = LCL_SPECIAL_CHARS_POLISH;
        break;
    default:
        lcl_special_chars = LCL_SPECIAL_CHARS_EN;
        break;
    }

    if (lang != LCL_ENGLISH) {
        lcl_read_tstrings_tbl();
    }
}

const char *xstr_lookup(const char *english, int id)
{
    if (!Xstr_table_ready || id < 0 || id >= XSTR_SIZE || !xstr_table[id].str) {
        return english;
    }
    return xstr_table[id].str;
}

int lcl_get_xstr_offset(int id, int which)
{
    if (id < 0 || id >= XSTR_SIZE) {
        return 0;
    }
    return which == 0 ? xstr_table[id].offset_x : xstr_table[id].offset_y;
}

void lcl_replace_stuff(char *text, int size)
{
    if (!Player || !text) {
        return;
    }
    replace_substring_all(text, "$callsign", Player->callsign, size, 0);
    const int rank = Player->stats.rank;
    if (rank >= 0 && rank < NUM_RANKS) {
        replace_substring_all(text, "$rank", Ranks[rank].name, size, 0);
    }
    replace_substring_all(text, "$quote", "\"", size, 0);
    replace_substring_all(text, "$semicolon", ";", size, 0);
}

void lcl_ext_localize(const char *text, char *out, int max, int *id)
{
    if (!out) {
        return;
    }
    if (max < 0) {
        max = 0;
    }
    out[0] = '\0';
    if (id) {
        *id = -2;
    }
    if (!text) {
        return;
    }

    if ((int)strlen(text) < LCL_MIN_TAG_LENGTH || strncasecmp(text, "XSTR", 4) != 0) {
        copy_bounded(out, text, max);
        lcl_replace_stuff(out, max);
        return;
    }

    // The English text stands between the first two double quotes.
    const char *open = strchr(text, '"');
    const char *close = open ? strchr(open + 1, '"') : nullptr;
    if (!close) {
        parse_error_report(0, "Error parsing XSTR() tag %s\n", text);
        copy_bounded(out, text, max);
        if (id) {
            *id = -1;
        }
        lcl_replace_stuff(out, max);
        return;
    }
    char english[PARSE_WORK_BUFFER_SIZE + 1];
    size_t english_len = (size_t)(close - open - 1);
    if (english_len > PARSE_WORK_BUFFER_SIZE) {
        english_len = PARSE_WORK_BUFFER_SIZE;
    }
    memcpy(english, open + 1, english_len);
    english[english_len] = '\0';
    if (Lcl_language_polish) {
        polish_fix_bytes(english);
    }

    // The id follows the first closing quote that is not escaped.
    const char *end_quote = open + 1;
    while ((end_quote = strchr(end_quote, '"')) != nullptr && end_quote[-1] == '\\') {
        end_quote++;
    }
    const char *comma = end_quote ? strchr(end_quote, ',') : nullptr;
    const char *paren = comma ? strchr(comma, ')') : nullptr;
    if (!paren) {
        parse_error_report(0, "Error parsing id# in XSTR() tag %s\n", text);
        copy_bounded(out, text, max);
        if (id) {
            *id = -1;
        }
        lcl_replace_stuff(out, max);
        return;
    }
    char number[32];
    size_t number_len = (size_t)(paren - comma - 1);
    if (number_len >= sizeof(number)) {
        number_len = sizeof(number) - 1;
    }
    memcpy(number, comma + 1, number_len);
    number[number_len] = '\0';
    const int tag_id = atoi(number);

    char translation[LCL_MAX_TEXT + 1];
    if (!Lcl_language_english && tag_id >= 0 && lcl_ext_lookup(tag_id, translation, sizeof(translation))) {
        copy_bounded(out, translation, max);
    } else {
        copy_bounded(out, english, max);
    }
    if (id) {
        *id = tag_id;
    }
    lcl_replace_stuff(out, max);
}

int lcl_add_dir(char *path, int size)
{
    const char *folder = Lcl_languages[Lcl_current_lang].lang_ext;
    if (!path || size <= 0 || !folder[0]) {
        return 1;
    }
    char component[PARSE_WORK_BUFFER_SIZE];
    char *slash = strrchr(path, '/');
    SAFE_STRCPY(component, slash ? slash + 1 : path);
    if (slash) {
        slash[1] = '\0';
    } else {
        path[0] = '\0';
    }

    size_t len = strlen(path);
    if (len + strlen(folder) < (size_t)size) {
        strcat(path, folder);
        len = strlen(path);
    }
    if (len + 1 < (size_t)size) {
        strcat(path, "/");
        len++;
    }
    if (len + strlen(component) < (size_t)size) {
        strcat(path, component);
    }
    return 1;
}

void lcl_translate_weapon_name(char *name, int size)
{
    if (!name) {
        return;
    }
    for (const name_pair &pair : WEAPON_NAMES) {
        if (pair.english && strcmp(name, pair.english) == 0) {
            write_name(name, size, pair.german);
            return;
        }
    }
}

void lcl_translate_name(char *name, int size)
{
    if (!name) {
        return;
    }
    for (const name_pair &pair : ROLE_NAMES) {
        if (pair.english && strcasecmp(name, pair.english) == 0) {
            write_name(name, size, pair.german);
            return;
        }
    }
}

void lcl_translate_ship_class_name(char *name, int size)
{
    if (!name) {
        return;
    }
    for (const name_pair &pair : SHIP_CLASS_NAMES) {
        if (pair.english && strcmp(name, pair.english) == 0) {
            write_name(name, size, pair.german);
            return;
        }
    }
}

void lcl_translate_target_name(char *name, int size)
{
    if (!name || size <= 0) {
        return;
    }
    for (const name_pair &pair : TARGET_WORDS) {
        const char *found = strstr(name, pair.english);
        if (!found) {
            continue;
        }
        char result[PARSE_WORK_BUFFER_SIZE];
        snprintf(result, sizeof(result), "%s%s", pair.german, found + strlen(pair.english));
        write_name(name, size, result);
        return;
    }
    for (const name_pair &pair : TARGET_NAMES) {
        if (pair.english && strcmp(name, pair.english) == 0) {
            write_name(name, size, pair.german);
            return;
        }
    }
}

// TEMPORARY until the file layer lands.
bool lcl_ext_lookup(int id, char *out, int out_size)
{
    (void)id;
    (void)out;
    (void)out_size;
    return false;
}

void lcl_read_tstrings_tbl()
{
}
