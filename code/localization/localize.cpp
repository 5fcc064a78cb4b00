// Localisation: language choice, the program-text table of "strings.tbl",
// the translation index of "tstrings.tbl", XSTR tags, word replacement,
// localised folders and German name forms.
#include "localization/localize.h"
#include "localization/localize_internal.h"

#include "cfile/cfile.h"
#include "osapi/osregistry.h"
#include "parse/parselo.h"
#include "parse/textutil.h"

#include <cctype>
#include <climits>
#include <strings.h>

static lang_info Lcl_languages[LCL_NUM_LANGUAGES] = {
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

// Translation of id from the open translation file into out; false when there
// is none. Defined with the file readers below.
static bool lcl_ext_lookup(int id, char *out, int out_size);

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

static lcl_player_words_fn Lcl_player_words_source = nullptr;

void lcl_set_player_words_source(lcl_player_words_fn fn)
{
    Lcl_player_words_source = fn;
}

void lcl_replace_stuff(char *text, int size)
{
    const char *callsign = nullptr;
    const char *rank_name = nullptr;
    if (!text || !Lcl_player_words_source || !Lcl_player_words_source(&callsign, &rank_name)) {
        return;
    }
    if (callsign) {
        replace_substring_all(text, "$callsign", callsign, size, 0);
    }
    if (rank_name) {
        replace_substring_all(text, "$rank", rank_name, size, 0);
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


// ---------------------------------------------------------------------------
// "strings.tbl"

namespace {

const char LCL_CORRUPT[] = "Strings.tbl is corrupt";

// Moves p back over one run of non-blank characters, then over the blanks
// before it; stops at line.
const char *back_over_word(const char *line, const char *p)
{
    while (p > line && !is_blank(*p)) {
        p--;
    }
    while (p > line && is_blank(*p)) {
        p--;
    }
    return p;
}

// One numbered line of a language section: a quoted text and up to two
// offsets. Fatal when malformed.
void lcl_read_strings_line(int id, char *line)
{
    if (Lcl_language_polish) {
        polish_fix_bytes(line);
    }
    drop_trailing_white_space(line);
    const int length = (int)strlen(line);
    if (length == 0) {
        Error(LCL_CORRUPT);
    }

    // Work back from the end: a closing quote, or one or two numbers first.
    const char *close = line + length - 1;
    const char *numbers = nullptr;
    int number_count = 0;
    if (*close != '"') {
        const char *before = back_over_word(line, close);
        numbers = before + 1;
        number_count = 1;
        while (*numbers && is_blank(*numbers)) {
            numbers++;
        }
        if (*before != '"') {
            const char *first = back_over_word(line, before);
            numbers = first + 1;
            number_count = 2;
            while (*numbers && is_blank(*numbers)) {
                numbers++;
            }
            before = first;
        }
        close = before;
    }
    // The closing quote must stand after the opening one.
    if (*close != '"' || close == line) {
        Error(LCL_CORRUPT);
    }

    int offsets[2] = {0, 0};
    if (number_count > 0) {
        const int read = sscanf(numbers, "%d %d", &offsets[0], &offsets[1]);
        if (read < number_count) {
            Error(LCL_CORRUPT);
        }
        if (number_count == 1) {
            offsets[1] = offsets[0];
        }
    }

    // The text between the quotes, with its escapes resolved.
    char text[PARSE_WORK_BUFFER_SIZE];
    int n = 0;
    for (const char *s = line + 1; s < close; s++) {
        char c = *s;
        if (c == '\\') {
            if (++s >= close) {
                break;
            }
            c = (*s == 'n') ? '\n' : (*s == 'r') ? '\r' : *s;
        }
        text[n++] = c;
    }
    text[n] = '\0';

    if (id < 0 || id >= XSTR_SIZE) {
        return;
    }
    if (xstr_table[id].str) {
        Warning("Strings table index %d used more than once", id);
        mem_free(xstr_table[id].str);
    }
    xstr_table[id].str = mem_strdup(text);
    xstr_table[id].offset_x = offsets[0];
    xstr_table[id].offset_y = offsets[1];
}

}  // namespace

void lcl_read_strings_tbl()
{
    for (auto &entry : xstr_table) {
        entry.str = (char *)mem_free(entry.str);
        entry.offset_x = 0;
        entry.offset_y = 0;
    }
    lcl_externalization_close();

    try {
        read_file_text("strings.tbl", CF_TYPE_ANY);
        reset_parse();
        char section[LCL_LANG_NAME_LEN + 2];
        snprintf(section, sizeof(section), "#%s", Lcl_languages[Lcl_current_lang].lang_name);
        if (skip_to_string(section) != 1) {
            Error(LCL_CORRUPT);
        }
        // Until the next section, or the end of the text.
        while (!check_for_string("#") && *parse_ptr != PARSE_EOF_CHAR) {
            int id = -1;
            stuff_int(&id);
            char line[PARSE_WORK_BUFFER_SIZE];
            stuff_string(line, STUFF_NAME, sizeof(line));
            lcl_read_strings_line(id, line);
        }
    } catch (const parse_abort_exception &) {
        // What was read so far stays.
    }
    Xstr_table_ready = true;
}

// ---------------------------------------------------------------------------
// "tstrings.tbl"

namespace {

// Lines of the translation file are read in pieces of at most 1023
// characters.
const int LCL_LINE_SIZE = 1024;

cfile *Lcl_translation_file = nullptr;
// File positions of the current language's entries, in file order.
int Lcl_pointers[LCL_MAX_POINTERS];
int Lcl_pointer_count = 0;
// Position of the section's "#end" line; -1 when none was found.
int Lcl_end_position = -1;

enum lcl_line_result { LCL_LINE_MORE, LCL_LINE_FOUND, LCL_LINE_END, LCL_LINE_BAD };

// The entry reader: its state survives from line to line.
struct lcl_entry_reader {
    int state;  // 0 between entries, 1 id, 2 before the text, 3 text
    char id[LCL_MAX_ID + 1];
    int id_len;
    char text[LCL_MAX_TEXT + 1];
    int text_len;
    char last;  // the last character of the text seen
};

void lcl_reader_reset(lcl_entry_reader &r)
{
    r.state = 0;
    r.id_len = 0;
    r.text_len = 0;
    r.last = 0;
}

// First word of a line (split at blanks and newlines) into word.
void first_word(const char *line, char *word, size_t size)
{
    while (*line == ' ' || *line == '\t' || *line == '\n') {
        line++;
    }
    size_t n = 0;
    while (line[n] && line[n] != ' ' && line[n] != '\t' && line[n] != '\n' && n + 1 < size) {
        n++;
    }
    memcpy(word, line, n);
    word[n] = '\0';
}

// Feeds one line. *began is set when the line starts an entry. An entry
// completed with the wanted id (want set) gives LCL_LINE_FOUND with its text
// in the reader.
lcl_line_result lcl_read_line(lcl_entry_reader &r, const char *line, bool want, int wanted_id, bool *began)
{
    *began = false;
    if (r.state == 0) {
        char word[LCL_LINE_SIZE];
        first_word(line, word, sizeof(word));
        if (strcasecmp(word, "#end") == 0) {
            return LCL_LINE_END;
        }
        const char c = line[0];
        if (c == '\n' || c == '\0' || is_blank(c) || c == ';') {
            return LCL_LINE_MORE;
        }
        if (c != '-' && !isdigit((unsigned char)c)) {
            return LCL_LINE_BAD;
        }
        *began = true;
        lcl_reader_reset(r);
        r.state = 1;
    }

    for (const char *p = line; *p; p++) {
        const char c = *p;
        switch (r.state) {
        case 1:
            if (isdigit((unsigned char)c) || c == '-') {
                if (r.id_len >= LCL_MAX_ID) {
                    return LCL_LINE_BAD;
                }
                r.id[r.id_len++] = c;
            } else if (c == ',') {
                r.id[r.id_len] = '\0';
                r.state = 2;
            } else {
                return LCL_LINE_BAD;
            }
            break;
        case 2:
            if (is_blank(c)) {
                break;
            }
            if (c != '"') {
                return LCL_LINE_BAD;
            }
            r.state = 3;
            break;
        default:
            if (c == '"' && r.last != '\\') {
                r.text[r.text_len] = '\0';
                r.state = 0;
                return (want && atoi(r.id) == wanted_id) ? LCL_LINE_FOUND : LCL_LINE_MORE;
            }
            // Text beyond the buffer is dropped.
            if (r.text_len < LCL_MAX_TEXT) {
                r.text[r.text_len++] = c;
            }
            r.last = c;
            break;
        }
    }
    return LCL_LINE_MORE;
}

// Start of the line just read: the position after it, less its length and
// one more for a carriage return the line reader dropped; a start that lands
// on the end of the line before reads as an empty line.
int line_start_position(cfile *fp, const char *line)
{
    const int position = cf_tell(fp) - (int)strlen(line) - 1;
    return position < 0 ? 0 : position;
}

// German letters of a translation in code page 437, as the fonts draw them.
void german_fix_letters(char *text)
{
    static const unsigned char MAP[][2] = {{0xC4, 0x8E}, {0xD6, 0x99}, {0xDC, 0x9A}, {0xDF, 0xE1},
                                           {0xE4, 0x84}, {0xF6, 0x94}, {0xFC, 0x81}};
    for (unsigned char *p = (unsigned char *)text; *p; p++) {
        for (const auto &pair : MAP) {
            if (*p == pair[0]) {
                *p = pair[1];
                break;
            }
        }
    }
}

}  // namespace

void lcl_read_tstrings_tbl()
{
    Lcl_pointer_count = 0;
    Lcl_end_position = -1;
    if (Lcl_current_lang == LCL_ENGLISH) {
        return;
    }
    cfile *fp = cf_open(Lcl_translation_file_name ? Lcl_translation_file_name : LCL_TRANSLATION_FILE, "rt",
                        CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        Warning("Error opening externalization file! File likely does not exist or could not be found");
        return;
    }

    char section[LCL_LANG_NAME_LEN + 2];
    snprintf(section, sizeof(section), "#%s", Lcl_languages[Lcl_current_lang].lang_name);
    char line[LCL_LINE_SIZE];
    bool found = false;
    while (cf_gets(line, sizeof(line), fp)) {
        char word[LCL_LINE_SIZE];
        first_word(line, word, sizeof(word));
        if (strcasecmp(word, section) == 0) {
            found = true;
            break;
        }
    }
    if (!found) {
        Warning("Could not find specified langauge in tstrings.tbl!\n");
        cf_close(fp);
        return;
    }

    lcl_entry_reader reader;
    lcl_reader_reset(reader);
    while (cf_gets(line, sizeof(line), fp)) {
        bool began = false;
        const lcl_line_result result = lcl_read_line(reader, line, false, 0, &began);
        if (began) {
            Lcl_pointers[Lcl_pointer_count++] = line_start_position(fp, line);
            if (Lcl_pointer_count >= LCL_MAX_POINTERS) {
                Warning("Out of pointer for tstrings.tbl lookup. Please increment LCL_MAX_POINTERS in localize");
                break;
            }
        }
        if (result == LCL_LINE_END) {
            Lcl_end_position = line_start_position(fp, line);
            break;
        }
        if (result == LCL_LINE_BAD) {
            break;
        }
    }
    cf_close(fp);
}

static bool lcl_ext_lookup(int id, char *out, int out_size)
{
    if (!Lcl_translation_file || id < 0 || id >= Lcl_pointer_count || out_size <= 0) {
        return false;
    }
    if (cf_seek(Lcl_translation_file, Lcl_pointers[id], CF_SEEK_SET) != 0) {
        return false;
    }
    const int end = Lcl_end_position >= 0 ? Lcl_end_position : INT_MAX;
    lcl_entry_reader reader;
    lcl_reader_reset(reader);
    char line[LCL_LINE_SIZE];
    while (cf_tell(Lcl_translation_file) < end && cf_gets(line, sizeof(line), Lcl_translation_file)) {
        bool began = false;
        const lcl_line_result result = lcl_read_line(reader, line, true, id, &began);
        if (result == LCL_LINE_FOUND) {
            engine_strlcpy(out, reader.text, (size_t)out_size);
            if (Lcl_language_german) {
                german_fix_letters(out);
            }
            return true;
        }
        if (result != LCL_LINE_MORE) {
            return false;
        }
    }
    return false;
}

void lcl_externalization_open()
{
    lcl_externalization_close();
    if (Lcl_current_lang == LCL_ENGLISH) {
        return;
    }
    Lcl_translation_file = cf_open(Lcl_translation_file_name ? Lcl_translation_file_name : LCL_TRANSLATION_FILE,
                                   "rt", CFILE_NORMAL, CF_TYPE_ANY);
}

void lcl_externalization_close()
{
    if (Lcl_translation_file) {
        cf_close(Lcl_translation_file);
        Lcl_translation_file = nullptr;
    }
}
